/*
 * Mesh geometry is checked by measuring it: vertex counts, bounds, normals and enclosed volume.
 * Primitives are built by name first, then combined by MeshComposer into meshes with one sub-mesh
 * per material, and last the jar filling is deformed through its two shape weights. Meshes are
 * plain triangle lists, three vertices to a face with no index list, and the helpers depend on
 * that. Signed volume and face normals together reveal triangles that are missing or wound the
 * wrong way.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/mesh_composer.h"
#include "platform/render/primitive_meshes.h"

namespace orchard {
namespace {

// Volume enclosed by the triangles (divergence theorem): positive only when
// every face points outwards and the surface is closed.
float SignedVolume(const MeshData& _m) {
    double v = 0.0;
    // Each triangle forms a tetrahedron with the origin, whose signed volume is a sixth of the
    // triple product. For a closed surface the parts outside the shape cancel out, so the mesh
    // need not contain the origin.
    for (size_t i = 0; i + 2 < _m.vertices.size(); i += 3)
        v += Dot(_m.vertices[i].position, Cross(_m.vertices[i + 1].position, _m.vertices[i + 2].position)) / 6.0;
    return float(v);
}

// The expected normal comes from the winding of the triangle, so a normal that is right beside a
// reversed winding fails as well. The 0.999 limit allows about 2.5 degrees. A failed ASSERT leaves
// just this helper, and the calling test goes on.
void ExpectFlatNormals(const MeshData& _m) {
    ASSERT_EQ(_m.vertices.size() % 3, 0u);
    for (size_t i = 0; i < _m.vertices.size(); i += 3) {
        const MeshVertex* v = &_m.vertices[i];
        Vec3 face = Cross(v[1].position - v[0].position, v[2].position - v[0].position).Normalized();
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(v[k].normal.Length(), 1.0f, 1e-4f) << "triangle " << i / 3;
            EXPECT_GT(Dot(v[k].normal, face), 0.999f) << "triangle " << i / 3 << " normal is not its face's";
        }
    }
}

// A segment count of 0 asks for the primitive's default, and a volume of 0 skips the volume check,
// which the open plane needs.
struct PrimitiveCase {
    const char* name;
    int segments;
    size_t vertices;
    Vec3 min, max;
    float volume;  // of the ideal shape; the faceted one is a little smaller
};

constexpr float kPi = 3.14159265f;

class PrimitiveTest : public ::testing::TestWithParam<PrimitiveCase> {};

TEST_P(PrimitiveTest, CountsBoundsNormalsAndVolume) {
    const PrimitiveCase& c = GetParam();
    std::optional<MeshData> m = PrimitiveMeshes::Build(c.name, c.segments);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->vertices.size(), c.vertices);
    MeshBounds b = m->Bounds();
    EXPECT_TRUE(ApproxEqual(b.min, c.min) || Distance(b.min, c.min) < 1e-4f) << b.min.x << " " << b.min.y << " " << b.min.z;
    EXPECT_TRUE(Distance(b.max, c.max) < 1e-4f) << b.max.x << " " << b.max.y << " " << b.max.z;
    ExpectFlatNormals(*m);
    ASSERT_EQ(m->subMeshes.size(), 1u);
    // A primitive comes as one sub-mesh that covers all its vertices and names no material, so the
    // renderer's material applies to it.
    EXPECT_EQ(m->subMeshes[0].vertexCount, m->vertices.size());
    EXPECT_TRUE(m->subMeshes[0].material.empty());
    if (c.volume > 0.0f) {
        float v = SignedVolume(*m);
        // Facets cut inside the curved shape, so up to 15 percent may be lost. Reversed faces
        // would give a negative volume, and the small excess allowed below is for rounding.
        EXPECT_GT(v, c.volume * 0.85f) << "faces point inwards or are missing";
        EXPECT_LE(v, c.volume * 1.0001f);
    }
}

// Counts are triangles times three: a box has 6 * 2 * 3 = 36. A cylinder of n sides has 2n side
// triangles and n on each cap, so 12n vertices: 72 for 6 sides, 144 for the default of 12. The
// hexagonal one reaches only 0.5 * sin(60°) = 0.433 on z. Some shapes appear twice, so the segment
// count is part of the test name to keep names unique.
INSTANTIATE_TEST_SUITE_P(
    Primitives, PrimitiveTest,
    ::testing::Values(PrimitiveCase{"box", 0, 36, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, 1.0f},
                      // 6 faces of (2 * 1 + 1)^2 quads with the default single corner segment (a bevel).
                      PrimitiveCase{"roundedBox", 0, 324, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, 1.0f},
                      PrimitiveCase{"roundedBox", 2, 900, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, 1.0f},
                      PrimitiveCase{"cylinder", 0, 144, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, kPi / 4.0f},
                      PrimitiveCase{"cylinder", 6, 72, {-0.5f, -0.5f, -0.4330127f}, {0.5f, 0.5f, 0.4330127f}, 0.6495191f},
                      PrimitiveCase{"cone", 0, 72, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, kPi / 12.0f},
                      PrimitiveCase{"sphere", 0, 360, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, kPi / 6.0f},
                      PrimitiveCase{"capsule", 0, 432, {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}, kPi / 4.0f + kPi / 6.0f},
                      PrimitiveCase{"jarFill", 0, 192, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, kPi / 4.0f},
                      PrimitiveCase{"plane", 0, 6, {-5, 0, -5}, {5, 0, 5}, 0.0f},
                      PrimitiveCase{"plane", 4, 96, {-5, 0, -5}, {5, 0, 5}, 0.0f}),
    [](const auto& _info) { return std::string(_info.param.name) + "_" + std::to_string(_info.param.segments); });

TEST(PrimitiveMeshes, PlaneFacesUpAndUnknownNamesFail) {
    MeshData plane = *PrimitiveMeshes::Build("plane");
    for (const MeshVertex& v : plane.vertices) EXPECT_TRUE(ApproxEqual(v.normal, Vec3::Up()));
    EXPECT_FALSE(PrimitiveMeshes::Build("teapot").has_value());
    EXPECT_FALSE(PrimitiveMeshes::IsPrimitive("Box"));  // names are case-sensitive, like the scene file
    for (std::string_view n : PrimitiveMeshes::Names()) EXPECT_TRUE(PrimitiveMeshes::Build(n).has_value()) << n;
}

TEST(PrimitiveMeshes, RoundedBoxKeepsItsSizeAndRoundsEveryCorner) {
    // The radius of 0.4 is more than half of the 0.5 side, and the box must still keep its outer
    // size. The sharp box would hold 2 * 1 * 0.5 = 1, which is the upper limit for the volume
    // below.
    MeshData m = PrimitiveMeshes::RoundedBox({2.0f, 1.0f, 0.5f}, 0.4f, 3);
    MeshBounds b = m.Bounds();
    EXPECT_NEAR(b.max.x, 1.0f, 1e-4f);
    EXPECT_NEAR(b.max.y, 0.5f, 1e-4f);
    EXPECT_NEAR(b.max.z, 0.25f, 1e-4f);
    // The box corner itself is cut away by the rounding.
    for (const MeshVertex& v : m.vertices)
        EXPECT_FALSE(std::abs(v.position.x) > 0.999f && std::abs(v.position.y) > 0.499f && std::abs(v.position.z) > 0.249f);
    float v = SignedVolume(m);
    EXPECT_GT(v, 0.8f);
    EXPECT_LT(v, 1.0f);
}

TEST(MeshComposer, PartsArePlacedAndGroupedByMaterial) {
    MeshDescription d;
    MeshPart base;
    base.primitive = "box";
    base.scale = {2, 0.5f, 2};
    base.material = "wood";
    MeshPart top = base;
    top.position = {0, 1, 0};  // same material: merges with the base into one draw
    MeshPart pole;
    pole.primitive = "cylinder";
    pole.rotation = {0, 0, 90};  // its axis turns from y to x
    pole.scale = {0.2f, 4, 0.2f};
    pole.position = {0, 3, 0};
    d.parts = {base, top, pole};
    std::string err;
    std::optional<MeshData> m = MeshComposer::Compose(d, &err);
    ASSERT_TRUE(m.has_value()) << err;
    ASSERT_EQ(m->subMeshes.size(), 2u);
    EXPECT_EQ(m->subMeshes[0].material, "wood");
    EXPECT_EQ(m->subMeshes[0].firstVertex, 0u);
    // Two boxes of 36 vertices share the wood sub-mesh, so the pole's 144 start at 72.
    EXPECT_EQ(m->subMeshes[0].vertexCount, 72u);
    EXPECT_EQ(m->subMeshes[1].material, "");
    EXPECT_EQ(m->subMeshes[1].firstVertex, 72u);
    EXPECT_EQ(m->subMeshes[1].vertexCount, 144u);
    MeshBounds b = m->Bounds();
    EXPECT_NEAR(b.min.x, -2.0f, 1e-4f);  // the turned pole is 4 long on x
    EXPECT_NEAR(b.max.x, 2.0f, 1e-4f);
    EXPECT_NEAR(b.min.y, -0.25f, 1e-4f);
    // The pole is scaled along its own axis before it is turned, so its thickness of 0.2 ends up
    // on y: 3 + 0.1 = 3.1. Turned first, it would be stretched upwards to 5.
    EXPECT_NEAR(b.max.y, 3.1f, 1e-4f);
    ExpectFlatNormals(*m);
    // The two slabs hold 2 each and the pole about 0.126, so the sum is near 4.126; the tolerance
    // covers the pole's flat sides.
    EXPECT_NEAR(SignedVolume(*m), 2 * 2 * 0.5f * 2 + kPi * 0.01f * 4, 0.05f);
}

TEST(MeshComposer, MirroredPartsStayOutsideOutAndRoundedBoxesKeepRoundCorners) {
    MeshDescription d;
    MeshPart p;
    p.primitive = "cone";
    p.scale = {1, -1, 1};  // upside down by mirroring
    d.parts = {p};
    MeshData m = *MeshComposer::Compose(d);
    ExpectFlatNormals(m);
    // Mirroring one axis reverses the winding of every triangle, so the composer has to turn it
    // back. Without that the volume would come out negative.
    EXPECT_GT(SignedVolume(m), 0.2f);
    EXPECT_NEAR(m.Bounds().min.y, -0.5f, 1e-4f);

    MeshPart rb;
    rb.primitive = "roundedBox";
    rb.scale = {4, 1, 1};
    rb.rounding = 0.5f;  // half the smallest side: a pill along x
    d.parts = {rb};
    MeshData r = *MeshComposer::Compose(d);
    EXPECT_NEAR(r.Bounds().max.x, 2.0f, 1e-4f);
    // Baked at size, the ends are round (radius 0.5), not stretched ellipses.
    for (const MeshVertex& v : r.vertices) {
        // The pill is 4 long with a radius of 0.5, so its end is a half sphere around x = 2 - 0.5
        // = 1.5. Vertices before that belong to the straight part or the other end.
        if (v.position.x < 1.5f) continue;
        float dist = Distance(v.position, {1.5f, 0, 0});
        EXPECT_NEAR(dist, 0.5f, 1e-3f);
    }
}

TEST(MeshComposer, UnknownPrimitiveNamesThePart) {
    MeshDescription d;
    d.parts.resize(2);
    d.parts[1].primitive = "pyramid";
    std::string err;
    EXPECT_FALSE(MeshComposer::Compose(d, &err).has_value());
    // Parts are counted from 0, so the second one is reported as part 1. The first keeps its
    // defaults and must not be the one blamed.
    EXPECT_NE(err.find("part 1"), std::string::npos) << err;
    EXPECT_NE(err.find("pyramid"), std::string::npos) << err;
}

// The axis meets both the bottom and the surface of the filling; taking the highest vertex selects
// the surface. With no vertex on the axis the result stays at -1e9, which fails any comparison
// here.
float TopCentreY(const std::vector<MeshVertex>& _v) {
    float y = -1e9f;
    for (const MeshVertex& v : _v)
        if (std::abs(v.position.x) < 1e-5f && std::abs(v.position.z) < 1e-5f) y = std::max(y, v.position.y);
    return y;
}

// The radius is 0.5, so vertices beyond 0.49 on x are the outermost ones of the rim, and the
// highest of them marks the level at the wall.
float RimTopY(const std::vector<MeshVertex>& _v) {
    float y = -1e9f;
    for (const MeshVertex& v : _v)
        if (std::abs(v.position.x) > 0.49f) y = std::max(y, v.position.y);
    return y;
}

TEST(JarFill, ShapeWeightsSetTheFillAndTheSwirl) {
    MeshData jar = PrimitiveMeshes::JarFill(16);
    ASSERT_EQ(jar.morphTargets.size(), 2u);
    EXPECT_EQ(jar.morphTargets[0].name, "empty");
    EXPECT_EQ(jar.morphTargets[1].name, "swirl");
    // Weights are percentages. Emptying lowers the surface from 0.5 to -0.49, so 50 lands halfway,
    // at 0.005. A full swirl pulls the centre down by 0.35, to 0.15; at 80 in an empty jar it
    // would pull by 0.28, but the centre stops at -0.49.
    struct Case {
        float empty, swirl, rim, centre;
    } cases[] = {
        {0, 0, 0.5f, 0.5f},           // full and flat
        {100, 0, -0.49f, -0.49f},     // empty: the surface lies on the bottom
        {50, 0, 0.005f, 0.005f},      // half full
        {0, 100, 0.5f, 0.15f},        // full with a vortex
        {100, 80, -0.49f, -0.49f},    // the vortex never digs through the bottom
        {150, -20, -0.49f, -0.49f},   // weights outside 0..100 are clamped
    };
    std::vector<MeshVertex> out;
    for (const Case& c : cases) {
        jar.Morph({c.empty, c.swirl}, out);
        ASSERT_EQ(out.size(), jar.vertices.size());
        EXPECT_NEAR(RimTopY(out), c.rim, 1e-4f) << c.empty << "/" << c.swirl;
        EXPECT_NEAR(TopCentreY(out), c.centre, 1e-4f) << c.empty << "/" << c.swirl;
        for (const MeshVertex& v : out) {
            EXPECT_GE(v.position.y, -0.5f - 1e-5f);
            EXPECT_NEAR(v.normal.Length(), 1.0f, 1e-4f);
        }
    }
    // The morph turns the surface's normals with it.
    jar.Morph({0, 100}, out);
    // At rest the filling has normals that point straight up, straight down or sideways. One in
    // between can only come from the vortex, so finding it proves that normals are updated along
    // with positions.
    bool tilted = false;
    for (const MeshVertex& v : out) tilted = tilted || (v.normal.y > 0.1f && v.normal.y < 0.99f);
    EXPECT_TRUE(tilted);
}

TEST(JarFill, InACompositionOnlyTheLiquidMorphs) {
    MeshDescription d;
    MeshPart glass;
    glass.primitive = "cylinder";
    glass.scale = {1.2f, 2.0f, 1.2f};
    glass.position = {0, -0.5f, 0};  // reaches down to -1.5, below the liquid's floor
    glass.material = "glass";
    MeshPart liquid;
    liquid.primitive = "jarFill";
    liquid.position = {0, 0.2f, 0};
    d.parts = {glass, liquid};
    MeshData m = *MeshComposer::Compose(d);
    ASSERT_EQ(m.morphTargets.size(), 2u);
    // Offsets cover every vertex of the composed mesh, the glass included, so that one index fits
    // both lists.
    ASSERT_EQ(m.morphTargets[0].offsets.size(), m.vertices.size());
    std::vector<MeshVertex> out;
    // With both weights full, the vortex is held by the liquid's own floor at 0.2 - 0.5 = -0.3.
    // Taking the lowest point of the whole mesh instead would let it sink towards the glass bottom
    // at -1.5.
    m.Morph({100, 100}, out);
    size_t glassVerts = m.subMeshes[0].vertexCount;
    for (size_t i = 0; i < glassVerts; ++i) EXPECT_TRUE(ApproxEqual(out[i].position, m.vertices[i].position));
    // The liquid sits from 0.2 - 0.5 up; emptied, its surface rests just above that bottom.
    for (size_t i = glassVerts; i < out.size(); ++i) EXPECT_GE(out[i].position.y, 0.2f - 0.5f - 1e-4f);
    // The glass comes first and its top is at y = 0.5, above the emptied liquid, so it has to be
    // cut off before the highest point on the axis is looked up.
    std::vector<MeshVertex> liquidVerts(out.begin() + long(glassVerts), out.end());
    EXPECT_NEAR(TopCentreY(liquidVerts), 0.2f - 0.49f, 1e-4f);
}

}  // namespace
}  // namespace orchard
