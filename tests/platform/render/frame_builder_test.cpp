/*
 * Scenes are put together in memory, turned into a RenderFrame by FrameBuilder, and the frame's
 * meshes, surfaces, quads and light are compared with what the scene should give. Each test adds
 * its objects first, calls Start, and then builds; changes made after Start show up at the next
 * Build. The frame is a member of the fixture, so the colour helper reads whatever was built last.
 * The final test passes the frame on to NullRenderer and checks the counts it reports.
 */
#include <gtest/gtest.h>

#include "platform/render/blend_shapes.h"
#include "platform/render/camera.h"
#include "platform/render/canvas_draw_list.h"
#include "platform/render/frame_builder.h"
#include "platform/render/light.h"
#include "platform/render/material_library.h"
#include "platform/render/mesh_cache.h"
#include "platform/render/mesh_library.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/null_renderer.h"
#include "platform/render/sprite_renderer.h"
#include "support/scene_fixture.h"

namespace orchard::test {
namespace {

// The constructor supplies the camera, unturned at z = -10, so a test adds just the objects it is
// about. Start is left to the tests, because renderers have to be in the scene before it runs.
class FrameBuilderTest : public SceneFixture {
protected:
    FrameBuilderTest() {
        GameObject& cam = scene->CreateObject("Camera");
        cam.GetTransform().SetPosition({0, 0, -10});
        cam.AddComponent<Camera>();
    }
    MeshRenderer& AddRenderer(const std::string& _name, const std::string& _mesh, const std::string& _material) {
        GameObject& o = scene->CreateObject(_name);
        MeshRenderer& r = o.AddComponent<MeshRenderer>();
        r.mesh = _mesh;
        r.material = _material;
        return r;
    }
    const RenderFrame& Build() {
        FrameBuilder::Build(*scene, {1080, 1920}, frame);
        return frame;
    }
    // The colour of sub-mesh _sub of the _index-th drawn mesh.
    Color ColorOf(size_t _index, size_t _sub = 0) const {
        // The surfaces of all draws share one array. A draw owns the run that begins at its
        // firstSurface, with one entry per sub-mesh in sub-mesh order, so _sub must stay below
        // that mesh's sub-mesh count.
        return frame.surfaces[frame.meshes.at(_index).firstSurface + _sub].color;
    }
    RenderFrame frame;
};

const Color kBerry{0.8f, 0.1f, 0.3f, 1};
const Color kWhite{1, 1, 1, 1};
const Color kBlue{0.1f, 0.2f, 0.9f, 1};

TEST_F(FrameBuilderTest, OwnColourNeverChangesSiblingsAndSharedColourReachesTheRest) {
    scene->System<MaterialLibrary>().Add("berry", kBerry);
    MeshRenderer& a = AddRenderer("A", "box", "berry");
    MeshRenderer& b = AddRenderer("B", "box", "berry");
    AddRenderer("C", "sphere", "berry");
    Start();

    a.SetColor(kWhite);  // a product's white flash
    Build();
    ASSERT_EQ(frame.meshes.size(), 3u);
    EXPECT_EQ(ColorOf(0), kWhite);
    EXPECT_EQ(ColorOf(1), kBerry);
    EXPECT_EQ(ColorOf(2), kBerry);
    // The flash must stay on the renderer. Had SetColor written to the library entry, B and C
    // would have turned white too.
    EXPECT_EQ(scene->System<MaterialLibrary>().Find("berry")->color, kBerry);

    // The blender tints the shared juice: every user without its own colour follows.
    a.SharedMaterial()->color = kBlue;
    Build();
    EXPECT_EQ(ColorOf(0), kWhite);
    EXPECT_EQ(ColorOf(1), kBlue);
    EXPECT_EQ(ColorOf(2), kBlue);
    // B has no colour of its own, so GetColor answers with the shared material's present colour,
    // not the one it had at Start.
    EXPECT_EQ(b.GetColor(), kBlue);

    // Clearing returns A to the shared material as it is now, which is blue, and not to the berry
    // colour it had before the flash.
    a.ClearColor();
    Build();
    EXPECT_EQ(ColorOf(0), kBlue);
    EXPECT_FALSE(a.HasOwnColor());
}

TEST_F(FrameBuilderTest, CompositionPartsKeepTheirOwnMaterials) {
    auto& mats = scene->System<MaterialLibrary>();
    mats.Add("cup", {0.9f, 0.9f, 0.95f, 1});
    mats.Add("juice", kBerry);
    Material& glass = mats.Add("glass", {0.8f, 0.9f, 1.0f, 0.4f});
    glass.gloss = 0.9f;
    MeshDescription d;
    MeshPart body;
    body.primitive = "cylinder";
    body.material = "glass";
    MeshPart content;
    content.primitive = "jarFill";  // takes the renderer's material
    // The order of the parts decides the sub-mesh numbers used below: 0 is the glass, 1 is the
    // content.
    d.parts = {body, content};
    scene->System<MeshLibrary>().Add("jar", d);
    MeshRenderer& r = AddRenderer("Jar", "jar", "juice");
    r.Owner().AddComponent<BlendShapes>().weights = {30, 10};
    Start();

    r.SetColor(kWhite);
    Build();
    ASSERT_EQ(frame.meshes.size(), 1u);
    const MeshDraw& m = frame.meshes[0];
    ASSERT_EQ(m.mesh->data.subMeshes.size(), 2u);
    EXPECT_EQ(ColorOf(0, 0), (Color{0.8f, 0.9f, 1.0f, 0.4f}));  // a named part ignores the renderer's colour
    EXPECT_FLOAT_EQ(frame.surfaces[m.firstSurface].gloss, 0.9f);
    EXPECT_EQ(ColorOf(0, 1), kWhite);
    // Transparency belongs to the whole draw: the content is solid white, but the glass with its
    // alpha of 0.4 is enough to mark both sub-meshes' draw as see-through.
    EXPECT_TRUE(m.transparent);
    EXPECT_EQ(m.morphWeights, (std::vector<float>{30, 10}));
}

TEST_F(FrameBuilderTest, OnlyActiveEnabledKnownMeshesAreDrawn) {
    MeshRenderer& shown = AddRenderer("Shown", "capsule", "");
    MeshRenderer& off = AddRenderer("Off", "box", "");
    MeshRenderer& hidden = AddRenderer("Hidden", "box", "");
    AddRenderer("Unknown", "no-such-mesh", "");
    // The child is active and enabled itself; it must vanish because its parent is inactive. Of
    // the five renderers here four drop out, each for a different reason.
    GameObject& child = scene->CreateObject("Child", &hidden.Owner());
    child.AddComponent<MeshRenderer>().mesh = "cone";
    off.SetEnabled(false);
    hidden.Owner().SetActive(false);
    Start();
    Build();
    ASSERT_EQ(frame.meshes.size(), 1u);
    EXPECT_EQ(frame.meshes[0].mesh, scene->System<MeshCache>().Get("capsule"));
    EXPECT_EQ(ColorOf(0), kWhite);  // no material: plain white
    // A renderer's placement is its object's world placement.
    shown.Owner().GetTransform().SetPosition({1, 2, 3});
    shown.Owner().GetTransform().SetLocalScale({2, 2, 2});
    Build();
    // Scale comes before position: x = 0.5 grows to 1 and is then moved by (1, 2, 3), which gives
    // (2, 2, 3).
    Vec3 p = frame.meshes[0].model.TransformPoint({0.5f, 0, 0});
    EXPECT_TRUE(Distance(p, {2, 2, 3}) < 1e-5f);
}

TEST_F(FrameBuilderTest, SunFollowsItsObjectAndPicturesFaceTheirWay) {
    GameObject& sun = scene->CreateObject("Sun");
    sun.GetTransform().SetEuler({90, 0, 0});  // forward turned to straight down
    Light& light = sun.AddComponent<Light>();
    light.intensity = 1.3f;
    GameObject& pic = scene->CreateObject("Lock");
    SpriteRenderer& s = pic.AddComponent<SpriteRenderer>();
    s.sprite = "lock";
    // Size is the full edge length, so a picture at (0, 0, 5) reaches 1 to each side. Corners 0
    // and 2 lie diagonally opposite, at (-1, -1, 5) and (1, 1, 5).
    s.size = 2.0f;
    pic.GetTransform().SetPosition({0, 0, 5});
    GameObject& bad = scene->CreateObject("Nothing");
    bad.AddComponent<SpriteRenderer>().sprite = "no-such-picture";
    Start();
    Build();
    EXPECT_TRUE(Distance(frame.light.direction, {0, -1, 0}) < 1e-4f);
    EXPECT_FLOAT_EQ(frame.light.intensity, 1.3f);
    // Two sprite renderers exist, but the one with an unknown picture yields no quad at all.
    ASSERT_EQ(frame.quads.size(), 1u);
    const WorldQuad& q = frame.quads[0];
    EXPECT_TRUE(Distance(q.corners[0], {-1, -1, 5}) < 1e-5f);
    EXPECT_TRUE(Distance(q.corners[2], {1, 1, 5}) < 1e-5f);
    EXPECT_NE(q.image, nullptr);
    EXPECT_EQ(frame.spriteCount, 1u);
}

TEST_F(FrameBuilderTest, ShadowMapCoversWhatTheCameraSees) {
    GameObject& cam = *scene->FindByName("Camera");
    // From a height of 12 and a tilt of 40 degrees the middle of the view meets the ground 12 /
    // tan(40°) = 14.3 further on, at about z = 0.3. That is why points around the origin must be
    // in the map.
    cam.GetTransform().SetPosition({0, 12, -14});
    cam.GetTransform().SetEuler({40, 0, 0});
    GameObject& sun = scene->CreateObject("Sun");
    sun.GetTransform().SetEuler({50, -30, 0});
    sun.AddComponent<Light>();
    Start();
    Build();
    // A point is covered when its transformed coordinates all lie within -1..1, depth included;
    // outside that cube the map holds nothing for it.
    auto inMap = [&](const Vec3& _p) {
        Vec3 c = frame.light.shadowViewProjection.TransformPoint(_p);
        return std::abs(c.x) <= 1 && std::abs(c.y) <= 1 && c.z >= -1 && c.z <= 1;
    };
    // What the camera looks at, and a tall thing standing there.
    EXPECT_TRUE(inMap({0, 0, 0}));
    EXPECT_TRUE(inMap({0, 5, 0}));
    EXPECT_TRUE(inMap({4, 0, 6}));
    EXPECT_FALSE(inMap({0, 0, 300}));  // far beyond the shadow distance
    EXPECT_GT(frame.light.shadowTexelWorld, 0.0f);
}

TEST_F(FrameBuilderTest, NullBackendCountsWhatWouldBeDrawn) {
    scene->CreateObject("Sun").AddComponent<Light>();
    MeshDescription d;
    d.parts.resize(2);
    // A different material keeps the two parts apart as two sub-meshes; parts with the same
    // material would be merged into one draw.
    d.parts[1].material = "other";
    scene->System<MeshLibrary>().Add("twoParts", d);
    AddRenderer("A", "twoParts", "");
    MeshRenderer& b = AddRenderer("B", "box", "");
    b.castShadows = false;
    Start();
    Build();
    CanvasDrawList ui;
    ui.quads.resize(3);  // one plain-colour batch
    NullRenderer r;
    r.Render(frame, &ui);
    EXPECT_EQ(r.Stats().meshes, 2);
    EXPECT_EQ(r.Stats().shadowCasters, 1);
    // Sky, one shadow caster, three sub-meshes, one UI batch.
    EXPECT_EQ(r.Stats().drawCalls, 1 + 1 + 3 + 1);
    EXPECT_EQ(r.Stats().uiQuads, 3);
    // In order: the sky's single triangle, 24 for A in the shadow map, 24 for A in the view, 12
    // for B, which casts no shadow, and two for each of the three UI quads. The shadow pass draws
    // both parts of A in one call, as the call count above shows.
    EXPECT_EQ(r.Stats().triangles, 1 + 24 + 24 + 12 + 6);
}

}  // namespace
}  // namespace orchard::test
