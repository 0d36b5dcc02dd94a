#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/camera.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/png_file.h"
#include "platform/scene/game_object.h"
#include "platform/ui/screen_ui.h"
#include "platform/ui/text.h"
#include "platform/window/scene_view.h"
#include "platform/window/window.h"
#include "support/autopilot_session.h"

namespace orchard::test {
namespace {

constexpr Vec2 kPixels{540, 960};

// A hidden window with the OpenGL backend of one dialect, kept for the program.
struct Gl {
    std::unique_ptr<Window> window;
    std::unique_ptr<GlRenderer> renderer;
    std::string error;
    static Gl& Get(bool _gles) {
        static Gl contexts[2];
        static int current = -1;
        int want = _gles ? 1 : 0;
        if (current != want) {
            contexts[1 - want].renderer.reset();
            contexts[1 - want].window.reset();
            WindowOptions o;
            o.hidden = true;
            o.width = 64;
            o.height = 64;
            o.samples = 0;
            o.vsync = false;
            o.gles = _gles;
            Gl& c = contexts[want];
            c.window = Window::Open(o, &c.error);
            if (c.window) {
                GlRenderer::Options ro;
                ro.dialect = c.window->Dialect();
                ro.textureSwizzle = c.window->TextureSwizzle();
                c.renderer = GlRenderer::Create(ro, &c.error);
            }
            current = want;
        }
        return contexts[want];
    }
};

struct PixelBox {
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
    int count = 0;
    bool Empty() const { return count == 0; }
    // The clear pixels between the two across or up and down, whichever is more; negative when they overlap.
    int Clearance(const PixelBox& _o) const {
        int across = std::max(_o.minX - maxX, minX - _o.maxX) - 1;
        int upDown = std::max(_o.minY - maxY, minY - _o.maxY) - 1;
        return std::max(across, upDown);
    }
};

// Where two pictures differ: what a label painted.
PixelBox Painted(const Image& _with, const Image& _without) {
    PixelBox b;
    for (int y = 0; y < _with.height; ++y)
        for (int x = 0; x < _with.width; ++x) {
            size_t i = (size_t(y) * size_t(_with.width) + size_t(x)) * 4;
            int d = 0;
            for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(_with.rgba[i + c]) - int(_without.rgba[i + c])));
            if (d <= 24) continue;
            b.minX = std::min(b.minX, x);
            b.maxX = std::max(b.maxX, x);
            b.minY = std::min(b.minY, y);
            b.maxY = std::max(b.maxY, y);
            ++b.count;
        }
    return b;
}

void WriteIfAsked(const char* _env, const Image& _img) {
    if (const char* path = std::getenv(_env)) {
        std::string err;
        EXPECT_TRUE(PngFile::Write(path, _img, &err)) << err;
    }
}

// The built-in farm 3 s after the start, drawn in a portrait phone window
// through the desktop GL 3.3 or the GLES 3.0 path (GetParam).
class FarmLabels : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        Gl& gl = Gl::Get(GetParam());
        if (!gl.renderer) {
            if (GetParam()) GTEST_SKIP() << "no OpenGL ES 3.0 context here: " << gl.error;
            FAIL() << "no OpenGL 3.3 context: " << gl.error;
        }
        renderer = gl.renderer.get();
        game = std::make_unique<AutopilotSession>(AutopilotSession::Options(1, false));
        ASSERT_TRUE(game->Ok()) << game->Errors();
        game->RunUntil(3.0);
        counter = Label("Blender", "SliceLabel");
        price = Label("IcecreamMachineZone", "Capacity");
        ASSERT_NE(counter, nullptr);
        ASSERT_NE(price, nullptr);
        ASSERT_EQ(price->text, "800$");
        SceneView probe;
        probe.Prepare(Scene(), kPixels);
        for (const ScreenUi::WorldLabel& l : Scene().System<ScreenUi>().WorldLabels())
            texts.push_back({l.text.Get(), l.text->text});
    }
    orchard::Scene& Scene() { return game->GetScene(); }
    Text* Label(const char* _object, const char* _child) {
        GameObject* o = Scene().FindByName(_object);
        Transform* c = o ? o->GetTransform().Find(_child) : nullptr;
        return c ? c->Owner().GetComponent<Text>() : nullptr;
    }
    // The farm with only _shown of its world labels written (each at the text
    // it had, or as set since), drawn afresh: no fade is left from before.
    Image Draw(const std::vector<Text*>& _shown) {
        for (auto& [t, text] : texts) t->text.clear();
        SceneView view;
        view.Prepare(Scene(), kPixels);  // forgets every label's fade
        for (auto& [t, text] : texts)
            if (std::find(_shown.begin(), _shown.end(), t) != _shown.end()) t->text = text;
        view.Prepare(Scene(), kPixels);
        Image picture = view.Capture(*renderer, 0);
        for (auto& [t, text] : texts) t->text = text;
        return picture;
    }
    std::vector<Text*> All() const {
        std::vector<Text*> all;
        for (const auto& [t, text] : texts) all.push_back(t);
        return all;
    }
    void SetText(Text* _label, const std::string& _text) {
        for (auto& [t, text] : texts)
            if (t == _label) text = _text;
    }
    const ScreenUi::WorldLabel* Placed(const Text* _t) {
        for (const ScreenUi::WorldLabel& l : Scene().System<ScreenUi>().WorldLabels())
            if (l.text == _t) return &l;
        return nullptr;
    }

    GlRenderer* renderer = nullptr;
    std::unique_ptr<AutopilotSession> game;
    Text* counter = nullptr;
    Text* price = nullptr;
    std::vector<std::pair<Text*, std::string>> texts;  // every label of the world that has a text
};

TEST_P(FarmLabels, TheBlenderCounterAndTheZonePriceBesideItNeverRunIntoEachOther) {
    const Image none = Draw({});
    // Up to the widest counter the blender shows before the ice-cream machine is built.
    for (const char* shown : {"0/50", "75/100", "100/100"}) {
        SetText(counter, shown);
        PixelBox c = Painted(Draw({counter}), none);
        PixelBox p = Painted(Draw({price}), none);
        ASSERT_FALSE(c.Empty()) << shown;
        ASSERT_FALSE(p.Empty());
        // Two labels on one line read as one unless a letter's height lies between them.
        EXPECT_GE(c.Clearance(p), c.maxY - c.minY + 1) << shown << ": counter x " << c.minX << ".." << c.maxX << " y " << c.minY << ".."
                                    << c.maxY << ", price x " << p.minX << ".." << p.maxX << " y " << p.minY
                                    << ".." << p.maxY;
        // Drawn together, both show, each where it showed alone.
        Image both = Draw(All());
        if (std::string(shown) == "100/100") WriteIfAsked("ORCHARD_LABELS_PNG", both);
        ASSERT_NE(Placed(counter), nullptr);
        ASSERT_NE(Placed(price), nullptr);
        EXPECT_EQ(int(Placed(counter)->verdict), int(LabelVerdict::SHOWN)) << shown;
        EXPECT_EQ(int(Placed(price)->verdict), int(LabelVerdict::SHOWN)) << shown;
    }
}

TEST_P(FarmLabels, ALabelBehindAStallIsNotPaintedOverIt) {
    // The blender's counter put on the far side of the smoothie stall's
    // awning, on the camera's line of sight through it; then on the near side.
    GameObject* stall = Scene().FindByName("SmoothieStall");
    ASSERT_NE(stall, nullptr);
    // The first drag's hint, which world labels draw under, lies over the awning's corner.
    GameObject* hint = Scene().FindByName("DragHint");
    ASSERT_NE(hint, nullptr);
    hint->SetActive(false);
    Camera* cam = Camera::Main(Scene());
    ASSERT_NE(cam, nullptr);
    Vec3 eye = cam->GetTransform().Position();
    Vec3 awning = stall->GetTransform().Position() + Vec3{0, 2.6f, 0};
    Vec3 along = (awning - eye).Normalized();
    const Image none = Draw({});
    Transform& t = counter->GetTransform();
    t.SetPosition(awning - along * 4.0f);
    PixelBox inFront = Painted(Draw({counter}), none);
    EXPECT_GT(inFront.count, 50) << "in front of the stall it shows";
    t.SetPosition(awning + along * 3.0f);
    Image behind = Draw({counter});
    WriteIfAsked("ORCHARD_LABEL_BEHIND_PNG", behind);
    ASSERT_NE(Placed(counter), nullptr);
    EXPECT_EQ(int(Placed(counter)->verdict), int(LabelVerdict::OCCLUDED));
    EXPECT_EQ(Painted(behind, none).count, 0) << "behind the stall nothing of it is painted";
}

TEST_P(FarmLabels, ALabelUnderTheWalletIsNotPaintedAroundIt) {
    // A zone's price moved onto the lower edge of the wallet pill at the top:
    // drawn, half of it would stick out below the pill.
    ScreenUi& ui = Scene().System<ScreenUi>();
    SceneView probe;
    probe.Prepare(Scene(), kPixels);
    ASSERT_FALSE(ui.HudBoxes().empty());
    CanvasBox wallet = ui.HudBoxes().front();
    for (const CanvasBox& b : ui.HudBoxes())
        if (b.max.y > wallet.max.y) wallet = b;  // the topmost element
    Vec2 centre = ui.CanvasToScreen({(wallet.min.x + wallet.max.x) * 0.5f, wallet.min.y});
    // The world point under that pixel at the price's own height.
    Camera* cam = Camera::Main(Scene());
    Vec3 p = price->GetTransform().Position();
    Vec3 s = cam->WorldToScreen(p);
    Transform& ct = cam->GetTransform();
    float worldPerPixel = s.z * 2.0f * std::tan(cam->fieldOfView * 3.14159265f / 360.0f) / kPixels.y;
    Vec3 right = ct.Rotation().Right(), up = ct.Rotation().Up();
    Vec3 moved = p + right * ((centre.x - s.x) * worldPerPixel) - up * ((centre.y - s.y) * worldPerPixel);
    price->GetTransform().SetPosition(moved);

    const Image none = Draw({});
    Image with = Draw({price});
    WriteIfAsked("ORCHARD_LABEL_UNDER_HUD_PNG", with);
    ASSERT_NE(Placed(price), nullptr);
    EXPECT_EQ(int(Placed(price)->verdict), int(LabelVerdict::UNDER_HUD));
    PixelBox painted = Painted(with, none);
    EXPECT_EQ(painted.count, 0) << "painted x " << painted.minX << ".." << painted.maxX << " y " << painted.minY
                                << ".." << painted.maxY;
}

INSTANTIATE_TEST_SUITE_P(Dialects, FarmLabels, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& _i) { return _i.param ? "Gles300" : "Gl330"; });

}  // namespace
}  // namespace orchard::test
