/*
 * Turns a frame's list of draws into instance, surface and batch arrays in which batches refer to
 * their data by index. Build picks the draws for the shadow, opaque and transparent lists in turn;
 * Group gathers the first two by mesh, while transparent draws get a batch each. The three lists
 * share one instance array, so a mesh that both casts a shadow and is in view has an instance for
 * each. The batches hold pointers to the frame's meshes and indices into the frame, so they are
 * meaningful only together with that frame.
 */
#include "platform/render/mesh_batcher.h"

#include <algorithm>
#include <cstring>

#include "platform/render/mesh_cache.h"

namespace orchard {
namespace {

// The look of the renderer's own material: the surface of its first sub-mesh
// without a material name (the frame gives all of them the same one).
MeshInstance InstanceOf(const RenderFrame& _frame, const MeshDraw& _d) {
    MeshInstance inst{};
    std::memcpy(inst.model, _d.model.m, sizeof inst.model);
    // Keeps its defaults when every sub-mesh names a material, since then no sub-mesh uses the
    // instance's own look.
    SurfaceDraw own;
    const std::vector<SubMesh>& subs = _d.mesh->data.subMeshes;
    for (size_t s = 0; s < subs.size(); ++s) {
        if (!subs[s].material.empty()) continue;
        // The frame stores the looks of one draw in sub-mesh order, starting at the draw's
        // firstSurface.
        own = _frame.surfaces[_d.firstSurface + s];
        break;
    }
    inst.color[0] = own.color.r;
    inst.color[1] = own.color.g;
    inst.color[2] = own.color.b;
    inst.color[3] = own.color.a;
    inst.params[0] = std::clamp(own.gloss, 0.0f, 1.0f);
    inst.params[1] = own.unlit ? 1.0f : 0.0f;
    return inst;
}

SurfaceInstance SurfaceOf(const SurfaceDraw& _s) {
    return {{_s.color.r, _s.color.g, _s.color.b, _s.color.a},
            {std::clamp(_s.gloss, 0.0f, 1.0f), _s.unlit ? 1.0f : 0.0f, 0.0f, 0.0f}};
}

}  // namespace

void MeshBatcher::AddSurfaces(const RenderFrame& _frame, const size_t* _members, size_t _count, MeshBatch& _batch) {
    // Turns the frame's order, all sub-meshes of one draw together, into all members of one
    // sub-mesh together, so that an instanced call reads consecutive looks. With 3 members, the
    // look of sub-mesh 1 for member 2 is at firstSurface + 1 * 3 + 2, the sixth entry. The batch's
    // mesh must be set before this call.
    _batch.firstSurface = surfaces.size();
    size_t subs = _batch.mesh->data.subMeshes.size();
    for (size_t s = 0; s < subs; ++s)
        for (size_t k = 0; k < _count; ++k)
            surfaces.push_back(SurfaceOf(_frame.surfaces[_frame.meshes[_members[k]].firstSurface + s]));
}

void MeshBatcher::Group(const RenderFrame& _frame, const std::vector<size_t>& _draws, bool _surfaces,
                        std::vector<MeshBatch>& _out) {
    // Counting sort by mesh, groups in order of first appearance, members in frame order.
    groupOf.clear();
    groupCount.clear();
    order.clear();
    for (size_t i : _draws) {
        const MeshDraw& d = _frame.meshes[i];
        // Draws with shape weights wait for the last loop. The filling pass below must skip the
        // same ones, or its cursors would run past the counts made here.
        if (!d.morphWeights.empty()) continue;
        auto [it, added] = groupOf.try_emplace(d.mesh, groupCount.size());
        if (added) groupCount.push_back(0);
        ++groupCount[it->second];
    }
    // Running totals of the counts: draws 4, 7 and 9 showing meshes A, B and A give counts 2 and
    // 1, starts 0, 2 and 3, and the order 4, 9, 7. The extra last entry is the total and closes
    // the last group.
    groupStart.assign(groupCount.size() + 1, 0);
    for (size_t g = 0; g < groupCount.size(); ++g) groupStart[g + 1] = groupStart[g] + groupCount[g];
    order.resize(groupStart.back());
    std::vector<size_t>& fill = groupCount;  // reused as the write cursor of each group
    for (size_t g = 0; g < fill.size(); ++g) fill[g] = groupStart[g];
    for (size_t i : _draws) {
        const MeshDraw& d = _frame.meshes[i];
        if (!d.morphWeights.empty()) continue;
        order[fill[groupOf[d.mesh]]++] = i;
    }
    for (size_t g = 0; g + 1 < groupStart.size(); ++g) {
        MeshBatch b;
        // A group exists only because a draw was counted into it, so it has a first member to
        // read.
        b.firstDraw = order[groupStart[g]];
        b.mesh = _frame.meshes[b.firstDraw].mesh;
        b.firstInstance = instances.size();
        b.instanceCount = groupStart[g + 1] - groupStart[g];
        for (size_t k = groupStart[g]; k < groupStart[g + 1]; ++k)
            instances.push_back(InstanceOf(_frame, _frame.meshes[order[k]]));
        if (_surfaces) AddSurfaces(_frame, &order[groupStart[g]], b.instanceCount, b);
        _out.push_back(b);
    }
    // Shape-weighted meshes each have vertices of their own this frame.
    for (size_t i : _draws) {
        const MeshDraw& d = _frame.meshes[i];
        if (d.morphWeights.empty()) continue;
        MeshBatch b{d.mesh, i, instances.size(), 1, true};
        instances.push_back(InstanceOf(_frame, d));
        if (_surfaces) AddSurfaces(_frame, &i, 1, b);
        _out.push_back(b);
    }
}

void MeshBatcher::Build(const RenderFrame& _frame, bool _shadows) {
    // The arrays are emptied but keep their memory for the next frame. This comes before the
    // camera test, so a frame without a camera leaves nothing of the previous one to draw.
    instances.clear();
    surfaces.clear();
    shadowBatches.clear();
    opaqueBatches.clear();
    transparentBatches.clear();
    if (!_frame.hasCamera) return;
    if (_shadows) {
        scratch.clear();
        for (size_t i = 0; i < _frame.meshes.size(); ++i) {
            const MeshDraw& d = _frame.meshes[i];
            // inView plays no part here: an object outside the picture can still throw its shadow
            // into it.
            if (d.castShadows && d.inShadow && !d.transparent) scratch.push_back(i);
        }
        Group(_frame, scratch, false, shadowBatches);
    }
    scratch.clear();
    for (size_t i = 0; i < _frame.meshes.size(); ++i)
        if (_frame.meshes[i].inView && !_frame.meshes[i].transparent) scratch.push_back(i);
    Group(_frame, scratch, true, opaqueBatches);

    scratch.clear();
    for (size_t i = 0; i < _frame.meshes.size(); ++i)
        if (_frame.meshes[i].inView && _frame.meshes[i].transparent) scratch.push_back(i);
    // Farthest first, so that nearer surfaces blend over those behind them. The stable sort keeps
    // draws of equal depth in frame order, which stops them from swapping between frames.
    std::stable_sort(scratch.begin(), scratch.end(), [&](size_t _a, size_t _b) {
        return _frame.meshes[_a].viewDepth > _frame.meshes[_b].viewDepth;
    });
    // Not grouped by mesh: bringing copies of one mesh together would break the depth order with
    // whatever lies between them.
    for (size_t i : scratch) {
        const MeshDraw& d = _frame.meshes[i];
        MeshBatch b{d.mesh, i, instances.size(), 1, !d.morphWeights.empty()};
        instances.push_back(InstanceOf(_frame, d));
        AddSurfaces(_frame, &i, 1, b);
        transparentBatches.push_back(b);
    }
}

}  // namespace orchard
