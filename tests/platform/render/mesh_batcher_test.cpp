/*
 * Frames built from small scenes are grouped by MeshBatcher, and the tests check which draws end
 * up in one batch and what data each member keeps. A batch refers to a run in the shared instances
 * array and, for colours and gloss, to a run in the surfaces array. The opaque, transparent and
 * shadow lists are checked separately, since a mesh may be in one and not in another. NullRenderer
 * then turns the same frames into call and triangle counts. Two further tests look at the frame
 * itself: which meshes cast shadows, and how large the shadow map is.
 */
#include <gtest/gtest.h>

#include "platform/render/blend_shapes.h"
#include "platform/render/camera.h"
#include "platform/render/frame_builder.h"
#include "platform/render/light.h"
#include "platform/render/material_library.h"
#include "platform/render/mesh_batcher.h"
#include "platform/render/mesh_cache.h"
#include "platform/render/mesh_library.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/null_renderer.h"
#include "support/scene_fixture.h"

namespace orchard::test {
namespace {

// The camera stands high and looks down at the ground near the origin, and the sun is there from
// the start because shadow batches are checked in most tests. Tests place their meshes, call Start
// and then Build; the batcher works from the frame, so the frame has to be filled first.
class MeshBatcherTest : public SceneFixture {
protected:
    MeshBatcherTest() {
        GameObject& cam = scene->CreateObject("Camera");
        cam.GetTransform().SetPosition({0, 12, -14});
        cam.GetTransform().SetEuler({40, 0, 0});
        cam.AddComponent<Camera>();
        GameObject& sun = scene->CreateObject("Sun");
        sun.GetTransform().SetEuler({50, 30, 0});
        sun.AddComponent<Light>();
        scene->System<MaterialLibrary>().Add("berry", {0.8f, 0.1f, 0.3f, 1});
    }
    MeshRenderer& Add(const std::string& _mesh, const Vec3& _at, const std::string& _material = "berry") {
        GameObject& o = scene->CreateObject(_mesh);
        o.GetTransform().SetPosition(_at);
        MeshRenderer& r = o.AddComponent<MeshRenderer>();
        r.mesh = _mesh;
        r.material = _material;
        return r;
    }
    void Build(Vec2 _viewport = {540, 960}) {
        FrameBuilder::Build(*scene, _viewport, frame);
        batcher.Build(frame, true);
    }
    static Color ColorOf(const MeshInstance& _i) { return {_i.color[0], _i.color[1], _i.color[2], _i.color[3]}; }
    // The matrix is stored column by column, so the translation sits in elements 12 to 14.
    static Vec3 PositionOf(const MeshInstance& _i) { return {_i.model[12], _i.model[13], _i.model[14]}; }
    RenderFrame frame;
    MeshBatcher batcher;
};

TEST_F(MeshBatcherTest, RenderersOfOneMeshShareABatchAndKeepTheirOwnPlaceAndColour) {
    Add("box", {0, 0, 0});
    Add("sphere", {2, 0, 0});
    MeshRenderer& flashing = Add("box", {-2, 0, 0});
    Add("box", {0, 0, 2});
    Start();
    // A colour of its own must not split the batch: it travels in the instance data, while the
    // mesh is what the batch shares.
    flashing.SetColor({1, 1, 1, 1});
    Build();
    ASSERT_EQ(batcher.opaqueBatches.size(), 2u);
    // Batches come in the order in which their mesh first appears, so the box added first puts its
    // batch ahead of the sphere's.
    const MeshBatch& boxes = batcher.opaqueBatches[0];  // the box comes first in the scene
    EXPECT_EQ(boxes.mesh, scene->System<MeshCache>().Get("box"));
    ASSERT_EQ(boxes.instanceCount, 3u);
    EXPECT_EQ(batcher.opaqueBatches[1].instanceCount, 1u);
    // Members in scene order, each with its own matrix and colour.
    const MeshInstance* in = &batcher.instances[boxes.firstInstance];
    // The sphere was added between the first and second box, yet the boxes lie side by side in the
    // instances array. A batch can describe its members with just a first index and a count
    // because of this.
    EXPECT_EQ(PositionOf(in[0]), (Vec3{0, 0, 0}));
    EXPECT_EQ(PositionOf(in[1]), (Vec3{-2, 0, 0}));
    EXPECT_EQ(PositionOf(in[2]), (Vec3{0, 0, 2}));
    EXPECT_EQ(ColorOf(in[0]), (Color{0.8f, 0.1f, 0.3f, 1}));
    EXPECT_EQ(ColorOf(in[1]), (Color{1, 1, 1, 1}));
    // The shadow pass batches the same way.
    ASSERT_EQ(batcher.shadowBatches.size(), 2u);
    EXPECT_EQ(batcher.shadowBatches[0].instanceCount, 3u);
}

TEST_F(MeshBatcherTest, SeeThroughAndShapeWeightedMeshesAreDrawnAlone) {
    Add("box", {0, 0, 0});
    MeshRenderer& nearGlass = Add("box", {0, 0, -4});
    MeshRenderer& farGlass = Add("box", {0, 0, 6});
    MeshRenderer& jarA = Add("jarFill", {3, 0, 0});
    MeshRenderer& jarB = Add("jarFill", {-3, 0, 0});
    // Weights change the shape of the vertices, so two jars with 30 and 70 cannot be drawn as
    // copies of one shape even though they share the mesh.
    jarA.Owner().AddComponent<BlendShapes>().weights = {30, 0};
    jarB.Owner().AddComponent<BlendShapes>().weights = {70, 0};
    Start();
    // An alpha of 0.5 is what moves these boxes out of the opaque batches; their mesh is the same
    // as the solid box's.
    nearGlass.SetColor({1, 1, 1, 0.5f});
    farGlass.SetColor({1, 1, 1, 0.5f});
    Build();
    int morphed = 0;
    for (const MeshBatch& b : batcher.opaqueBatches) {
        // The solid box has an opaque batch too, so it is passed over and just the two jars are
        // counted.
        if (b.mesh != scene->System<MeshCache>().Get("jarFill")) continue;
        EXPECT_TRUE(b.morphed);
        EXPECT_EQ(b.instanceCount, 1u);
        ++morphed;
    }
    EXPECT_EQ(morphed, 2);
    // Back to front, one each, never in the shadow map.
    ASSERT_EQ(batcher.transparentBatches.size(), 2u);
    // The camera is at z = -14, so the glass at z = 6 is further away than the one at z = -4 and
    // must be drawn first for the nearer one to blend over it. The scene order is the reverse,
    // which shows that the batcher sorts.
    EXPECT_EQ(PositionOf(batcher.instances[batcher.transparentBatches[0].firstInstance]), (Vec3{0, 0, 6}));
    EXPECT_EQ(PositionOf(batcher.instances[batcher.transparentBatches[1].firstInstance]), (Vec3{0, 0, -4}));
    size_t casters = 0;
    for (const MeshBatch& b : batcher.shadowBatches) casters += b.instanceCount;
    EXPECT_EQ(casters, 3u);  // the solid box and both jars
}

TEST_F(MeshBatcherTest, NullBackendCountsOneCallPerBatchAndLook) {
    for (int i = 0; i < 10; ++i) Add("box", {float(i) * 0.5f - 2.5f, 0, 0});
    MeshRenderer& off = Add("box", {0, 0, 3});
    // Casting no shadow keeps the eleventh box out of the shadow batch but does not give it a
    // batch of its own in the view.
    off.castShadows = false;
    Start();
    Build();
    NullRenderer r;
    r.Render(frame, nullptr);
    EXPECT_EQ(r.Stats().meshes, 11);
    EXPECT_EQ(r.Stats().meshBatches, 1);
    EXPECT_EQ(r.Stats().shadowCasters, 10);
    EXPECT_EQ(r.Stats().shadowBatches, 1);
    EXPECT_EQ(r.Stats().drawCalls, 1 + 1 + 1);  // sky, shadow map, boxes
    // One triangle for the sky, 120 for the ten casters and 132 for the eleven boxes in view make
    // 253. Batching lowers the number of calls, not of triangles.
    EXPECT_EQ(r.Stats().triangles, 1 + 10 * 12 + 11 * 12);
}

// The sun's direction is about (0.32, -0.77, 0.56). From (-12, 6, 0) the shadow reaches the ground
// after 7.8 units, at about (-9.5, 0, 4.4), so it moves towards the view. The box at x = 40 throws
// its shadow to still larger x, further away.
TEST_F(MeshBatcherTest, ShadowCastersAreThoseWhoseShadowCanFallInView) {
    struct Case {
        const char* what;
        Vec3 at;
        bool casts;
    };
    // The camera looks along +z and down; the sun shines along (+x, -y, +z)-ish.
    const Case cases[] = {
        {"in view", {0, 0, 0}, true},
        {"behind the camera, its shadow thrown away from the view", {0, 0, -60}, false},
        {"off to the side against the light", {40, 0, 0}, false},
        {"off to the side, its shadow thrown into the view", {-12, 6, 0}, true},
    };
    std::vector<MeshRenderer*> renderers;
    for (const Case& c : cases) renderers.push_back(&Add("box", c.at));
    Start();
    Build();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const MeshDraw* draw = nullptr;
        // Draws are matched to cases by position, so every case needs a place of its own. A case
        // with no draw in the frame leaves the pointer null and counts as casting nothing.
        for (const MeshDraw& d : frame.meshes)
            if (Vec3{d.model.m[12], d.model.m[13], d.model.m[14]} == cases[i].at) draw = &d;
        bool casts = draw && draw->inShadow;
        EXPECT_EQ(casts, cases[i].casts) << cases[i].what;
    }
}

// Copies of a person-like mesh (a shirt part and a skin part, each with a
// named material) where some recolour a material for themselves.
TEST_F(MeshBatcherTest, CopiesThatRecolourANamedMaterialStillShareOneBatchEachWithItsOwnColours) {
    auto& mats = scene->System<MaterialLibrary>();
    mats.Add("shirt", {1, 0.7f, 0.2f, 1}).gloss = 0.4f;
    mats.Add("skin", {1, 0.8f, 0.6f, 1});
    MeshDescription person;
    // The shirt goes in first and so becomes sub-mesh 0, which the colour and gloss checks below
    // rely on.
    person.parts.push_back({.primitive = "box", .position = {0, 1, 0}, .material = "shirt"});
    person.parts.push_back({.primitive = "sphere", .position = {0, 2, 0}, .material = "skin"});
    scene->System<MeshLibrary>().Add("person", person);
    const Color red{0.9f, 0.1f, 0.1f, 1}, blue{0.1f, 0.2f, 0.9f, 1}, dark{0.4f, 0.25f, 0.15f, 1};
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, Color>> colours;
        Color shirt, skin;
    };
    const Case cases[] = {
        {"the shared look", {}, {1, 0.7f, 0.2f, 1}, {1, 0.8f, 0.6f, 1}},
        {"a red shirt", {{"shirt", red}}, red, {1, 0.8f, 0.6f, 1}},
        {"a blue shirt and dark skin", {{"shirt", blue}, {"skin", dark}}, blue, dark},
        {"a material the mesh lacks changes nothing", {{"cap", red}}, {1, 0.7f, 0.2f, 1}, {1, 0.8f, 0.6f, 1}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        MeshRenderer& r = Add("person", {float(i) * 1.5f - 2.0f, 0, 0}, "shirt");
        for (const auto& [material, colour] : cases[i].colours) r.SetMaterialColor(material, colour);
    }
    Start();
    Build();
    // Four copies with three different looks still make a single batch, as the recoloured
    // materials are kept per copy in the surfaces array.
    ASSERT_EQ(batcher.opaqueBatches.size(), 1u);
    const MeshBatch& b = batcher.opaqueBatches[0];
    ASSERT_EQ(b.instanceCount, std::size(cases));
    const std::vector<SubMesh>& subs = b.mesh->data.subMeshes;
    ASSERT_EQ(subs.size(), 2u);
    ASSERT_EQ(subs[0].material, "shirt");
    auto colourOf = [&](size_t _sub, size_t _member) {
        // Surfaces are grouped by sub-mesh first and by copy second. With four copies, the skin of
        // the third is at 1 * 4 + 2 = 6 past firstSurface, and the shirts fill offsets 0 to 3.
        const SurfaceInstance& s = batcher.surfaces[b.firstSurface + _sub * b.instanceCount + _member];
        return Color{s.color[0], s.color[1], s.color[2], s.color[3]};
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(colourOf(0, i), cases[i].shirt) << cases[i].what;
        EXPECT_EQ(colourOf(1, i), cases[i].skin) << cases[i].what;
        // The named material's gloss stays.
        EXPECT_FLOAT_EQ(batcher.surfaces[b.firstSurface + i].params[0], 0.4f) << cases[i].what;
    }
    // One shadow batch as well, and one call per material in the view.
    ASSERT_EQ(batcher.shadowBatches.size(), 1u);
    NullRenderer nr;
    nr.Render(frame, nullptr);
    EXPECT_EQ(nr.Stats().meshBatches, 1);
    // The view needs a call for each sub-mesh, since each reads its own run of surfaces; the
    // shadow map draws the whole person in one.
    EXPECT_EQ(nr.Stats().drawCalls, 1 + 1 + 2);  // sky, shadow map, shirts and skins
}

TEST_F(MeshBatcherTest, ShadowMapFollowsTheViewportsLongerSide) {
    // The longer side decides, whichever it is: 960 gives 1024 and 1920 gives 2048. The last two
    // pairs test the ends: 300 still gets 1024, and 4000 gets no more than 2048.
    const std::pair<Vec2, int> cases[] = {{{540, 960}, 1024}, {{1080, 1920}, 2048}, {{300, 200}, 1024}, {{4000, 3000}, 2048}};
    Start();
    for (auto [viewport, size] : cases) {
        Build(viewport);
        EXPECT_EQ(frame.light.shadowMapSize, size) << viewport.x << " x " << viewport.y;
    }
}

}  // namespace
}  // namespace orchard::test
