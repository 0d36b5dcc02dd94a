/*
 * Draws small scenes with the OpenGL renderer and judges the pictures by their pixels: how much
 * the brightness varies, where the red objects lie, what colour single spots have. The usual path
 * is BuildStage, extra objects, Start, then Shoot, which turns the scene's current state into a
 * frame and returns the rendered image. The renderer is borrowed from a GlTestContext and outlives
 * the scenes, which some tests replace midway. The last test goes through ScreenshotRunner instead
 * and reads its PNG back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "gl_test_context.h"
#include "platform/render/blend_shapes.h"
#include "platform/render/camera.h"
#include "platform/render/canvas_draw_list.h"
#include "platform/render/frame_builder.h"
#include "platform/render/light.h"
#include "platform/render/material_library.h"
#include "platform/render/mesh_library.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/png_file.h"
#include "platform/render/sprite_library.h"
#include "platform/render/sprite_renderer.h"
#include "platform/window/screenshot_runner.h"
#include "support/scene_fixture.h"

namespace orchard::test {
namespace {

struct Rgb {
    float r, g, b;
};

// Rows are stored from the top, four bytes a pixel: in a picture 180 wide, (90, 2) starts at byte
// (2 * 180 + 90) * 4 = 1800. The coordinates must lie inside the picture. Alpha is dropped.
Rgb Pixel(const Image& _img, int _x, int _y) {
    const uint8_t* p = &_img.rgba[(size_t(_y) * size_t(_img.width) + size_t(_x)) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
}

// The weights add up to 1, so the result stays in 0..1 as the channels do.
float Luma(Rgb _c) { return 0.3f * _c.r + 0.59f * _c.g + 0.11f * _c.b; }

// Mean of the squares minus the square of the mean. A picture of one flat colour gives about 0,
// one half black and half white gives 0.5 - 0.25 = 0.25, so a small positive bound is enough to
// tell a drawn scene from a blank one.
float Variance(const Image& _img) {
    double sum = 0, sq = 0;
    size_t n = size_t(_img.width) * size_t(_img.height);
    for (int y = 0; y < _img.height; ++y)
        for (int x = 0; x < _img.width; ++x) {
            float l = Luma(Pixel(_img, x, y));
            sum += l;
            sq += l * l;
        }
    double mean = sum / double(n);
    return float(sq / double(n) - mean * mean);
}

// Centre of the pixels that are clearly red (the test objects' colour).
bool RedCentroid(const Image& _img, float& _x, float& _y, size_t* _count = nullptr) {
    double sx = 0, sy = 0;
    size_t n = 0;
    for (int y = 0; y < _img.height; ++y)
        for (int x = 0; x < _img.width; ++x) {
            Rgb c = Pixel(_img, x, y);
            // Ratios rather than a fixed colour let shaded sides count too. The "red" material's
            // own 0.9 / 0.1 / 0.1 passes, while grass at 0.44 / 0.75 / 0.29 fails because 0.44 is
            // not above 1.5.
            if (c.r > 0.35f && c.r > 2.0f * c.g && c.r > 2.0f * c.b) {
                sx += x;
                sy += y;
                ++n;
            }
        }
    // Written before the early return, so the caller gets a count of 0 even when no centre exists;
    // _x and _y are then left as they were.
    if (_count) *_count = n;
    if (!n) return false;
    _x = float(sx / double(n));
    _y = float(sy / double(n));
    return true;
}

// The variable's value is the path to write to; when it is unset no file is made. A failed write
// marks the test as failed but lets it go on.
void WriteIfAsked(const char* _env, const Image& _img) {
    if (const char* path = std::getenv(_env)) {
        std::string err;
        EXPECT_TRUE(PngFile::Write(path, _img, &err)) << err;
    }
}

class ScreenshotTest : public SceneFixture {
protected:
    void SetUp() override { UseContext(false); }
    // A missing ES context skips the test, a missing desktop one fails it. Both macros return from
    // this function only: after SetUp gtest itself leaves out the test body, but a body that calls
    // this must check the outcome.
    void UseContext(bool _gles) {
        GlTestContext& c = GlTestContext::Get(_gles);
        if (_gles && !c.renderer) GTEST_SKIP() << "no OpenGL ES 3.0 context here: " << c.error;
        ASSERT_NE(c.window, nullptr) << c.error;
        ASSERT_NE(c.renderer, nullptr) << c.error;
        renderer = c.renderer.get();
        // The result is dropped on purpose, so that errors left from earlier work are not blamed
        // on this test's first Shoot.
        renderer->TakeGlErrors();
    }

    // Green ground, a sun and a camera behind the origin looking along +z, tilted down.
    void BuildStage(float _shadowStrength = 0.6f) {
        auto& mats = scene->System<MaterialLibrary>();
        mats.Add("grass", {0.44f, 0.75f, 0.29f, 1});
        mats.Add("red", {0.9f, 0.1f, 0.1f, 1});
        GameObject& ground = scene->CreateObject("Ground");
        MeshRenderer& g = ground.AddComponent<MeshRenderer>();
        g.mesh = "plane";
        g.material = "grass";
        ground.GetTransform().SetLocalScale({4, 1, 4});
        GameObject& sun = scene->CreateObject("Sun");
        sun.GetTransform().SetEuler({60, 30, 0});
        sun.AddComponent<Light>().shadowStrength = _shadowStrength;
        GameObject& cam = scene->CreateObject("Camera");
        cam.SetTag("MainCamera");
        cam.GetTransform().SetPosition({0, 8, -12});
        // The view's centre line meets the ground 8 / tan 30 = 13.9 units ahead, at about z = 1.9,
        // so objects near the origin appear close to the middle of the picture.
        cam.GetTransform().SetEuler({30, 0, 0});
        cam.AddComponent<Camera>();
    }

    // Relies on BuildStage for the "red" material, the colour RedCentroid looks for. The returned
    // reference lets a test move the box between shots.
    GameObject& AddRedBox(const Vec3& _position) {
        GameObject& o = scene->CreateObject("Box");
        MeshRenderer& r = o.AddComponent<MeshRenderer>();
        r.mesh = "box";
        r.material = "red";
        o.GetTransform().SetPosition(_position);
        return o;
    }

    // The frame is built afresh on each call, so a transform changed since the last shot shows
    // without another Start or Step. A GL error fails the test but the image is still returned.
    Image Shoot(int _w, int _h, const CanvasDrawList* _ui = nullptr, int _samples = 0) {
        RenderFrame frame;
        FrameBuilder::Build(*scene, {float(_w), float(_h)}, frame);
        Image img = renderer->RenderToImage(frame, _ui, _samples);
        EXPECT_EQ(renderer->TakeGlErrors(), "");
        return img;
    }

    // Not owned: the GlTestContext keeps it alive.
    GlRenderer* renderer = nullptr;
};

TEST_F(ScreenshotTest, SmallSceneIsNotBlank) {
    BuildStage();
    AddRedBox({0, 0.5f, 0});
    Start();
    Image img = Shoot(180, 320);
    ASSERT_EQ(img.width, 180);
    ASSERT_EQ(img.height, 320);
    EXPECT_GT(Variance(img), 0.002f);
    float x = 0, y = 0;
    EXPECT_TRUE(RedCentroid(img, x, y)) << "the red box is not in the picture";
    // The sky shows above the ground's far edge, the grass below it.
    Rgb top = Pixel(img, 90, 2), bottom = Pixel(img, 90, 317);
    // Near the bottom edge only grass is expected, whose green (0.75) exceeds its red (0.44).
    EXPECT_GT(bottom.g, bottom.r);
    EXPECT_GT(top.r + top.g + top.b, bottom.r + bottom.g + bottom.b);
}

TEST_F(ScreenshotTest, AnObjectMovedAlongPlusXAppearsFurtherRight) {
    BuildStage();
    GameObject& box = AddRedBox({-2, 0.5f, 0});
    Start();
    float leftX = 0, rightX = 0, y = 0;
    ASSERT_TRUE(RedCentroid(Shoot(270, 480), leftX, y));
    box.GetTransform().SetPosition({2, 0.5f, 0});
    ASSERT_TRUE(RedCentroid(Shoot(270, 480), rightX, y));
    // Column 135 is the middle of a picture 270 wide and the camera stands at x = 0, so the two
    // positions must fall on opposite sides of it.
    EXPECT_LT(leftX, 135.0f);
    EXPECT_GT(rightX, 135.0f);
    EXPECT_GT(rightX - leftX, 30.0f);
    // And a step along +z (away from the camera) goes up the screen.
    float nearY = 0, farY = 0, x = 0;
    box.GetTransform().SetPosition({0, 0.5f, -2});
    ASSERT_TRUE(RedCentroid(Shoot(270, 480), x, nearY));
    box.GetTransform().SetPosition({0, 0.5f, 4});
    ASSERT_TRUE(RedCentroid(Shoot(270, 480), x, farY));
    // Rows count downwards, so further up the screen means a smaller y.
    EXPECT_LT(farY, nearY);
}

TEST_F(ScreenshotTest, TheScreenUiIsDrawnOverTheSceneWhereTheCanvasPutsIt) {
    BuildStage();
    Start();
    CanvasDrawList ui;
    ui.canvasSize = {1080, 1920};
    UiQuad q;  // a red square near the canvas's top-left corner (y up, origin at the centre)
    // The canvas is four times the picture's size (1080 to 270, 1920 to 480), so this 200-unit
    // square covers columns 0 to 50 and rows 0 to 50. Pixel (20, 20) is inside it and (250, 20) is
    // not. The corners run bottom left, bottom right, top right, top left.
    q.corners[0] = {-540, 760};
    q.corners[1] = {-340, 760};
    q.corners[2] = {-340, 960};
    q.corners[3] = {-540, 960};
    q.color = {1, 0, 0, 1};
    ui.quads.push_back(q);
    Image img = Shoot(270, 480, &ui);
    Rgb inside = Pixel(img, 20, 20), outside = Pixel(img, 250, 20);
    EXPECT_GT(inside.r, 0.95f);
    EXPECT_LT(inside.g, 0.05f);
    EXPECT_LT(outside.r, 0.95f * outside.r + 0.5f);
    EXPECT_FALSE(outside.r > 0.95f && outside.g < 0.05f);
    // A picture's top rows are at the quad's top: the lock's shackle (grey) over its body (yellow).
    ui.quads.clear();
    UiQuad icon = q;
    icon.color = Color::White();
    // The bottom corners take v = 1 and the top ones v = 0, because v = 0 is the image's first
    // row.
    icon.uv[0] = {0, 1};
    icon.uv[1] = {1, 1};
    icon.uv[2] = {1, 0};
    icon.uv[3] = {0, 0};
    icon.image = SpriteLibrary::Global().Get("lock");
    ui.quads.push_back(icon);
    img = Shoot(270, 480, &ui);
    // Were the icon upside down, this spot would show what belongs near row 10, the shackle's
    // part, and the checks for yellow would fail.
    Rgb body = Pixel(img, 12, 40);  // lower left of the 50-pixel icon, beside the keyhole
    EXPECT_GT(body.r, 0.8f);
    EXPECT_GT(body.g, 0.6f);
    EXPECT_LT(body.b, 0.4f);
}

TEST_F(ScreenshotTest, ShadowsDarkenTheGroundUnderAnObject) {
    float lit = 0, shaded = 0;
    for (float strength : {0.0f, 1.0f}) {
        // A new scene for each strength, since BuildStage would otherwise add a second ground, sun
        // and camera to the first.
        scene = std::make_unique<Scene>();
        BuildStage(strength);
        scene->FindByName("Sun")->GetTransform().SetEuler({90, 0, 0});  // straight down
        GameObject& slab = AddRedBox({0, 3, 0});
        // With the sun overhead the shadow falls right below the slab, about z = -1.5 to 1.5 for a
        // box one unit wide, so the point at z = -1.2 lies within it. The camera sees that point
        // under the slab's front edge.
        slab.GetTransform().SetLocalScale({3, 0.2f, 3});
        Start();
        Image img = Shoot(270, 480);
        Camera* cam = Camera::Main(*scene);
        // Must equal the size given to Shoot, or the projected point would not be a pixel of this
        // picture.
        cam->screenSize = {270, 480};
        Vec3 s = cam->WorldToScreen({0, 0, -1.2f});  // ground under the slab's near part
        (strength == 0.0f ? lit : shaded) = Luma(Pixel(img, int(s.x), int(s.y)));
    }
    EXPECT_LT(shaded, lit * 0.8f) << "lit " << lit << " shaded " << shaded;
}

TEST_F(ScreenshotTest, JarContentsFillWithTheirShapeWeight) {
    // The highest red row on the screen is the liquid's surface (or the rim when full).
    int top[2] = {0, 0};
    size_t count[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        scene = std::make_unique<Scene>();
        BuildStage();
        GameObject& jar = scene->CreateObject("Jar");
        MeshRenderer& r = jar.AddComponent<MeshRenderer>();
        r.mesh = "jarFill";
        r.material = "red";
        float weight = i == 0 ? 0.0f : 100.0f;  // 0 full, 100 empty
        jar.AddComponent<BlendShapes>().weights = {weight, weight};
        jar.GetTransform().SetPosition({0, 1.5f, 0});
        jar.GetTransform().SetLocalScale({2, 3, 2});
        Start();
        Image img = Shoot(270, 480);
        float x, y;
        // Even the empty jar has to leave some red visible, otherwise its top row would mean
        // nothing.
        ASSERT_TRUE(RedCentroid(img, x, y, &count[i]));
        // The height stands for "not found yet". The break below leaves only the inner loop; the
        // outer one ends because top[i] has changed.
        top[i] = img.height;
        for (int py = 0; py < img.height && top[i] == img.height; ++py)
            for (int px = 0; px < img.width; ++px) {
                Rgb c = Pixel(img, px, py);
                // The same rule as in RedCentroid; the two must change together for the count and
                // the top row to agree.
                if (c.r > 0.35f && c.r > 2.0f * c.g && c.r > 2.0f * c.b) {
                    top[i] = py;
                    break;
                }
            }
    }
    // A smaller row is higher up: with the full jar's top at row 150, the empty one's must be
    // below row 190.
    EXPECT_LT(top[0] + 40, top[1]) << "full jar's top row " << top[0] << ", empty jar's " << top[1];
    EXPECT_LT(count[1] * 2, count[0]);
}

TEST_F(ScreenshotTest, EverythingDrawsTogetherWithoutGlErrors) {
    BuildStage();
    auto& lib = scene->System<MeshLibrary>();
    MeshDescription tree;
    MeshPart trunk;
    trunk.primitive = "cylinder";
    trunk.scale = {0.3f, 1.2f, 0.3f};
    trunk.position = {0, 0.6f, 0};
    trunk.material = "bark";
    MeshPart crown;
    crown.primitive = "sphere";
    crown.scale = {1.4f, 1.4f, 1.4f};
    crown.position = {0, 1.7f, 0};
    crown.material = "leaves";
    tree.parts = {trunk, crown};
    lib.Add("tree", tree);
    scene->System<MaterialLibrary>().Add("bark", {0.55f, 0.35f, 0.2f, 1});
    scene->System<MaterialLibrary>().Add("leaves", {0.25f, 0.65f, 0.3f, 1});
    scene->System<MaterialLibrary>().Add("glass", {0.8f, 0.9f, 1.0f, 0.35f});
    const char* meshes[] = {"box", "roundedBox", "cylinder", "cone", "sphere", "capsule", "tree", "jarFill"};
    for (int i = 0; i < 8; ++i) {
        GameObject& o = scene->CreateObject(meshes[i]);
        auto& mr = o.AddComponent<MeshRenderer>();
        mr.mesh = meshes[i];
        mr.material = i == 7 ? "glass" : "red";
        // Odd entries get a colour of their own, from {0.3, 0.5, 0.8} at i = 1 to {0.9, 0.5, 0.2}
        // at i = 7, so renderers with and without one are drawn in the same frame.
        if (i % 2) mr.SetColor({0.2f + 0.1f * float(i), 0.5f, 0.9f - 0.1f * float(i), 1});
        // Spreads the eight evenly from x = -5.25 to 5.25, centred on the camera; the sprites use
        // the same columns higher up.
        o.GetTransform().SetPosition({-5.25f + 1.5f * float(i), 0.6f, 0});
        o.GetTransform().SetEuler({0, 25.0f * float(i), 0});
        if (i == 7) o.AddComponent<BlendShapes>().weights = {40, 40};
    }
    const char* sprites[] = {"smoothie", "icecream", "lock", "build", "upgrade", "money", "smile2", "strawberry"};
    for (int i = 0; i < 8; ++i) {
        GameObject& o = scene->CreateObject(sprites[i]);
        auto& s = o.AddComponent<SpriteRenderer>();
        s.sprite = sprites[i];
        s.billboard = i % 2 == 0;
        s.size = 1.2f;
        o.GetTransform().SetPosition({-5.25f + 1.5f * float(i), 2.4f, 0});
    }
    const char* presets[] = {"confetti", "juice", "sparkles", "pillar"};
    for (int i = 0; i < 4; ++i) {
        GameObject& o = scene->CreateObject(presets[i]);
        auto& p = o.AddComponent<ParticleSystem>();
        p.preset = presets[i];
        p.colors = {{1, 0.3f, 0.4f, 1}, {1, 0.85f, 0.2f, 1}, {0.3f, 0.7f, 1, 1}};
        p.lifetime = 2.0f;
        o.GetTransform().SetPosition({-4.5f + 3.0f * float(i), 0.3f, 4});
    }
    Start();
    // Gives the particle systems time to emit, yet stays well under their 2-second lifetime.
    Step(0.4f);
    // A landscape window shows the whole row.
    scene->FindByName("Camera")->GetTransform().SetPosition({0, 7, -13});
    Image img = Shoot(960, 540, nullptr, 4);
    EXPECT_GT(Variance(img), 0.005f);
    WriteIfAsked("ORCHARD_DEMO_PNG", img);
}

TEST_F(ScreenshotTest, AFarmSizedSceneWithWaterAndPropsDraws) {
    BuildStage();
    auto& mats = scene->System<MaterialLibrary>();
    mats.Add("water", {0.3f, 0.65f, 0.95f, 1});
    mats.Add("soil", {0.6f, 0.42f, 0.26f, 1});
    mats.Add("leaves", {0.3f, 0.7f, 0.3f, 1});
    GameObject& water = scene->CreateObject("Water");
    water.AddComponent<MeshRenderer>().mesh = "plane";
    water.GetComponent<MeshRenderer>()->material = "water";
    water.GetComponent<MeshRenderer>()->castShadows = false;
    // Lies below the grass, so it shows only beyond the ground's edges.
    water.GetTransform().SetPosition({0, -0.3f, 0});
    water.GetTransform().SetLocalScale({30, 1, 30});
    for (int i = 0; i < 64; ++i) {
        GameObject& bed = scene->CreateObject("Bed");
        MeshRenderer& r = bed.AddComponent<MeshRenderer>();
        r.mesh = "roundedBox";
        r.material = "soil";
        // An 8 by 8 grid: i % 8 is the column and the integer division i / 8 the row, so it must
        // happen before the cast. For i = 10 that is column 2, row 1: x = -2.4, z = -0.4.
        bed.GetTransform().SetPosition({float(i % 8) * 1.6f - 5.6f, 0.05f, float(i / 8) * 1.6f - 2.0f});
        bed.GetTransform().SetLocalScale({1.3f, 0.2f, 1.3f});
        GameObject& berry = scene->CreateObject("Berry", &bed);
        MeshRenderer& b = berry.AddComponent<MeshRenderer>();
        b.mesh = "sphere";
        b.material = i % 3 ? "red" : "leaves";
        berry.GetTransform().SetLocalPosition({0, 2.5f, 0});
        // The bed's scale applies on top: 0.4 * 1.3 = 0.52 across and 2.5 * 0.2 = 0.5 high, which
        // undoes the bed's flatness and leaves the berry nearly round. The local height of 2.5
        // likewise becomes 0.5.
        berry.GetTransform().SetLocalScale({0.4f, 2.5f, 0.4f});
    }
    scene->FindByName("Camera")->GetTransform().SetPosition({0, 14, -10});
    scene->FindByName("Camera")->GetTransform().SetEuler({50, 0, 0});
    Start();
    Image img = Shoot(540, 960, nullptr, 4);
    EXPECT_GT(Variance(img), 0.003f);
    WriteIfAsked("ORCHARD_FARM_PNG", img);
}

TEST_F(ScreenshotTest, TheSameShadersRunOnOpenGlEs3) {
    UseContext(true);
    // The skip returned only from UseContext, and renderer still points at the desktop one.
    if (IsSkipped()) return;
    BuildStage();
    AddRedBox({1, 0.5f, 0});
    scene->CreateObject("Sparks").AddComponent<ParticleSystem>().preset = "sparkles";
    Start();
    Step(0.1f);
    CanvasDrawList ui;
    ui.canvasSize = {1080, 1920};
    ui.quads.resize(1);
    Image img = Shoot(180, 320, &ui, 4);
    EXPECT_GT(Variance(img), 0.002f);
    float x = 0, y = 0;
    EXPECT_TRUE(RedCentroid(img, x, y));
    // Hands the desktop context back to the tests that follow.
    UseContext(false);
}

TEST_F(ScreenshotTest, RunnerWritesThePngAndNamesWhatFails) {
    BuildStage();
    AddRedBox({0, 0.5f, 0});
    std::string path = (std::filesystem::temp_directory_path() / "orchard_screenshot_test.png").string();
    // A picture left by an earlier run could otherwise pass for this one's.
    std::filesystem::remove(path);
    ScreenshotOptions o;
    o.path = path;
    o.seconds = 0.5f;
    o.width = 120;
    o.height = 200;
    std::string err;
    ASSERT_TRUE(ScreenshotRunner::Run(*scene, o, nullptr, &err)) << err;
    // The runner has to advance the scene by the seconds asked for before it takes the picture.
    EXPECT_NEAR(scene->GetTime().time, 0.5, 1e-4);
    std::optional<Image> png = PngFile::Read(path, &err);
    ASSERT_TRUE(png.has_value()) << err;
    EXPECT_EQ(png->width, 120);
    EXPECT_EQ(png->height, 200);
    EXPECT_GT(Variance(*png), 0.002f);
    std::filesystem::remove(path);

    o.path = "/no/such/folder/shot.png";
    EXPECT_FALSE(ScreenshotRunner::Run(*scene, o, nullptr, &err));
    EXPECT_NE(err.find("/no/such/folder/shot.png"), std::string::npos) << err;
    // The path is valid again, so that the negative time is the only thing left to refuse.
    o.path = path;
    o.seconds = -1;
    EXPECT_FALSE(ScreenshotRunner::Run(*scene, o, nullptr, &err));
    EXPECT_NE(err.find("seconds"), std::string::npos) << err;
    // The tests' own context is current again for the rest of the suite.
    GlTestContext::Get(false);
}

}  // namespace
}  // namespace orchard::test
