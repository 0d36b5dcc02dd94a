/*
 * Renders two copies of a mesh to an image and counts coloured pixels to see that a per-copy
 * material colour reaches the right copy. The scene is turned into a RenderFrame, drawn by the
 * shared GL test context and read back, and each half of the picture is then searched for red and
 * blue. The batch count shows that both copies were still drawn together.
 */
#include <gtest/gtest.h>

#include "gl_test_context.h"
#include "platform/render/camera.h"
#include "platform/render/frame_builder.h"
#include "platform/render/light.h"
#include "platform/render/material_library.h"
#include "platform/render/mesh_library.h"
#include "platform/render/mesh_renderer.h"
#include "support/scene_fixture.h"

namespace orchard::test {
namespace {

// Pixels of one half of the picture that are clearly of the given hue.
struct Counts {
    size_t red = 0, blue = 0;
};
// Covers the full height and the columns from _fromX up to but not including _toX.
Counts CountHues(const Image& _img, int _fromX, int _toX) {
    Counts c;
    for (int y = 0; y < _img.height; ++y)
        for (int x = _fromX; x < _toX; ++x) {
            const uint8_t* p = &_img.rgba[(size_t(y) * size_t(_img.width) + size_t(x)) * 4];
            int r = p[0], g = p[1], b = p[2];
            // The channel must be bright and more than twice each of the others: (200, 60, 60)
            // counts as red, while a grey such as (128, 128, 128) counts as neither hue.
            if (r > 90 && r > 2 * g && r > 2 * b) ++c.red;
            if (b > 90 && b > 2 * r && b > 2 * g) ++c.blue;
        }
    return c;
}

class MaterialColourTest : public SceneFixture {};

// Two copies of one mesh whose part shows a named material, side by side: the
// right one wears its own colour for it. One batch draws both, each in its colour.
TEST_F(MaterialColourTest, ACopyThatRecoloursANamedMaterialShowsItsColourInTheSharedBatch) {
    GlTestContext& gl = GlTestContext::Get(false);
    ASSERT_NE(gl.renderer, nullptr) << gl.error;
    // The context is shared between tests, so errors left from earlier are taken out before this
    // frame is judged.
    gl.renderer->TakeGlErrors();
    auto& mats = scene->System<MaterialLibrary>();
    mats.Add("grey", {0.5f, 0.5f, 0.5f, 1});
    mats.Add("shirt", {0.9f, 0.1f, 0.1f, 1});
    MeshDescription person;
    person.parts.push_back({.primitive = "box", .position = {0, 0.5f, 0}, .material = "shirt"});
    scene->System<MeshLibrary>().Add("person", person);
    MeshRenderer* people[2] = {};
    for (int i = 0; i < 2; ++i) {
        GameObject& o = scene->CreateObject("Person");
        o.GetTransform().SetPosition({i == 0 ? -1.5f : 1.5f, 0, 0});
        people[i] = &o.AddComponent<MeshRenderer>();
        people[i]->mesh = "person";
        // The part names "shirt" itself, so this grey must not show on it.
        people[i]->material = "grey";
    }
    // Changes this copy only; the left one keeps the library's red.
    people[1]->SetMaterialColor("shirt", {0.1f, 0.2f, 0.9f, 1});
    GameObject& sun = scene->CreateObject("Sun");
    sun.GetTransform().SetEuler({60, 30, 0});
    sun.AddComponent<Light>();
    GameObject& cam = scene->CreateObject("Camera");
    cam.SetTag("MainCamera");
    cam.GetTransform().SetPosition({0, 3, -8});
    cam.GetTransform().SetEuler({15, 0, 0});
    cam.AddComponent<Camera>();
    Start();
    RenderFrame frame;
    FrameBuilder::Build(*scene, {240, 160}, frame);
    Image img = gl.renderer->RenderToImage(frame, nullptr, 0);
    EXPECT_EQ(gl.renderer->TakeGlErrors(), "");
    Counts left = CountHues(img, 0, img.width / 2), right = CountHues(img, img.width / 2, img.width);
    EXPECT_GT(left.red, 100u);
    EXPECT_EQ(left.blue, 0u);
    EXPECT_GT(right.blue, 100u);
    EXPECT_EQ(right.red, 0u);
    EXPECT_EQ(gl.renderer->Stats().meshBatches, 1);
}

}  // namespace
}  // namespace orchard::test
