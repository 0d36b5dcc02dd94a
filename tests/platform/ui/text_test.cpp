/*
 * Checks text from font file to screen: finding and loading a font, decoding UTF-8, measuring
 * strings, baking glyphs into atlas pages, and placing the resulting quads. The first tests use
 * the font, the painter and the decoder directly; the later ones go through a scene, where a label
 * also takes on its element's rectangle, transform and opacity. The font comes from the machine
 * running the tests, so expectations are relations or tolerances rather than exact glyph sizes.
 * The last test shows the rest of the UI still drawing when no font can be loaded.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/ui/canvas_group.h"
#include "platform/ui/font_atlas.h"
#include "platform/ui/text.h"
#include "platform/ui/text_painter.h"
#include "ui_test_scene.h"

namespace orchard::test {
namespace {

// Uses EXPECT because the ASSERT macros need a function returning void. A failure is recorded and
// null returned, so callers must check the result before using it.
std::shared_ptr<FontAtlas> SystemFont() {
    std::string error;
    std::string path = FontAtlas::ResolvePath("", true, &error);
    EXPECT_FALSE(path.empty()) << error;
    auto font = path.empty() ? nullptr : FontAtlas::Get(path, &error);
    EXPECT_NE(font, nullptr) << error;
    return font;
}

TEST(TextMeasure, WidthGrowsWithTheStringAndHeightWithTheLines) {
    auto font = SystemFont();
    ASSERT_NE(font, nullptr);
    TextPainter p(*font);
    float previous = 0.0f;
    // Each string is wider than the one before, so one running maximum is enough to compare them.
    for (const char* s : {"1", "12", "12/5", "12/50", "125$ 125$"}) {
        Vec2 size = p.Measure(s, 64);
        EXPECT_GT(size.x, previous) << s;
        EXPECT_FLOAT_EQ(size.y, 64.0f) << "one line is one font size high: " << s;
        previous = size.x;
    }
    EXPECT_EQ(p.Measure("", 64).x, 0.0f);
    EXPECT_NEAR(p.Measure("MAX", 128).x, 2.0f * p.Measure("MAX", 64).x, 1e-3f) << "width scales with the size";
    Vec2 two = p.Measure("New Zone\nUnlocked!", 64);
    // The lower bound is two lines of 64 less a rounding allowance, which leaves room for a font
    // with extra line spacing.
    EXPECT_GT(two.y, 2.0f * 64.0f - 1e-3f) << "a second line adds at least a line";
    EXPECT_NEAR(two.x, p.Measure("Unlocked!", 64).x, 1e-3f) << "the widest line sets the width";
}

TEST(TextMeasure, DecodesUtf8AndSurvivesBrokenBytes) {
    struct Case {
        std::string text;
        // A byte that does not start a complete sequence yields 0xfffd and decoding resumes at the
        // next byte, so a cut sequence of two bytes gives two marks. A valid pair such as c3 a9
        // joins its payload bits: 3 * 64 + 0x29 = 0xe9. The split literals keep the A from being
        // read as part of the hex escape.
        std::vector<uint32_t> codepoints;
    } cases[] = {
        {"A$", {'A', '$'}},
        {"\xc3\xa9", {0xe9}},
        {"\xe2\x82\xac", {0x20ac}},
        {"\xf0\x9f\x8d\x93", {0x1f353}},
        {"\xff" "A", {0xfffd, 'A'}},
        {"\xe2\x82", {0xfffd, 0xfffd}},  // cut short at the end
        {"\xc3" "A", {0xfffd, 'A'}},     // continuation missing
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> got;
        // NextCodepoint moves i forward itself. It must consume at least one byte even on broken
        // input, or this loop would never end.
        for (size_t i = 0; i < c.text.size();) got.push_back(NextCodepoint(c.text, i));
        EXPECT_EQ(got, c.codepoints) << c.text;
    }
}

TEST(TextFont, ClearMessagesForMissingOrBrokenFonts) {
    std::string error;
    EXPECT_TRUE(FontAtlas::ResolvePath("/no/such/font.ttf", true, &error).empty());
    // The message must name both the path that failed and the setting to change.
    EXPECT_NE(error.find("/no/such/font.ttf"), std::string::npos) << error;
    EXPECT_NE(error.find("fontPath"), std::string::npos) << error;

    auto junk = std::filesystem::temp_directory_path() / "orchard_not_a_font.ttf";
    {
        // The inner scope closes the stream, so the bytes are on disk before the font loader reads
        // the file.
        std::ofstream out(junk, std::ios::binary);
        out << "this is not a font, only some words that go on long enough";
    }
    // Cleared so that the text of the earlier failure cannot satisfy the next check.
    error.clear();
    EXPECT_EQ(FontAtlas::Get(junk.string(), &error), nullptr);
    EXPECT_NE(error.find("not a TrueType font"), std::string::npos) << error;
    std::filesystem::remove(junk);
}

TEST(TextAtlas, GlyphsAreBakedOnceAndTheirPageVersionGrowsOnlyForNewOnes) {
    auto font = SystemFont();
    ASSERT_NE(font, nullptr);
    // Held by reference across later GetGlyph calls, so the test depends on the atlas leaving
    // glyphs it has handed out in place.
    const FontAtlas::Glyph& q = font->GetGlyph('Q');
    ASSERT_FALSE(q.empty);
    ASSERT_NE(q.page, nullptr);
    // Copied as a number, because the page's own counter moves on when a glyph is added.
    uint64_t version = q.page->version;
    font->GetGlyph('Q');
    EXPECT_EQ(q.page->version, version) << "a glyph in the atlas is not drawn again";
    // The same letter with an outline width is a separate glyph, so it has to be baked and raises
    // the version.
    const FontAtlas::Glyph& outline = font->GetGlyph('Q', 5);
    EXPECT_GT(outline.page->version, version);
    EXPECT_GT(outline.max.x - outline.min.x, q.max.x - q.min.x) << "the outline is thicker than the fill";
    // A space has nothing to draw but must still move the pen forward.
    EXPECT_TRUE(font->GetGlyph(' ').empty);
    EXPECT_GT(font->GetGlyph(' ').advance, 0.0f);
    // The pixels under the fill are covered.
    const Image& page = *q.page;
    // Texture coordinates are fractions of the page, so they are scaled to pixels. A whole column
    // is scanned because the middle of a Q is hollow: its centre pixel may be blank, while the
    // column crosses the ring above and below.
    int cx = static_cast<int>((q.uvMin.x + q.uvMax.x) * 0.5f * page.width);
    int cy0 = static_cast<int>(q.uvMin.y * page.height), cy1 = static_cast<int>(q.uvMax.y * page.height);
    int covered = 0;
    // Four bytes a pixel, with alpha at offset 3; each pixel more than half covered adds one.
    for (int y = cy0; y < cy1; ++y) covered += page.rgba[(static_cast<size_t>(y) * page.width + cx) * 4 + 3] > 128;
    EXPECT_GT(covered, 0);
}

class ScreenText : public UiFixture {};

TEST_F(ScreenText, LabelsAreAlignedInTheirRectangleWithTheOutlineUnderTheFill) {
    struct Case {
        TextAlign align;
        float expectedLeft;   // of the fill quads' bounds, canvas units (approximately)
        float expectedRight;
    };
    // The rectangle runs from -300 to 300 across and is centred at y = 500, which the expected
    // positions below build on.
    GameObject& o = Element("Coins", nullptr, {600, 200}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 500});
    Text& t = o.AddComponent<Text>();
    t.text = "125$";
    t.fontSize = 80;
    Vec2 size = ui->MeasureText(t.text, t.fontSize);
    ASSERT_GT(size.x, 0);
    for (TextAlign align : {TextAlign::LEFT, TextAlign::CENTER, TextAlign::RIGHT}) {
        t.align = align;
        CanvasDrawList list = Draw();
        ASSERT_EQ(list.quads.size(), 8u) << "four outlines, then four fills";
        Bounds fill;
        // Outlines for the whole string come before the fills, so one letter's outline cannot
        // cover its neighbour's fill.
        for (size_t i = 0; i < 4; ++i) EXPECT_EQ(list.quads[i].color.r, t.outlineColor.r) << "outline first";
        for (size_t i = 4; i < 8; ++i) {
            EXPECT_EQ(list.quads[i].color, t.color);
            fill.Add(list.quads[i]);
        }
        // Glyph boxes carry a pixel of padding and side bearings: allow a few units.
        float expectedCentre = align == TextAlign::LEFT ? -300 + size.x * 0.5f
                               : align == TextAlign::CENTER ? 0.0f
                                                            : 300 - size.x * 0.5f;
        // A string 160 units wide would be centred at -220, 0 or 220 for left, centre and right.
        EXPECT_NEAR(fill.Centre().x, expectedCentre, 8.0f) << static_cast<int>(align);
        EXPECT_NEAR(fill.Centre().y, 500.0f, 20.0f) << "centred vertically in the rectangle";
        EXPECT_NEAR(fill.Size().x, size.x, 12.0f);
    }
}

TEST_F(ScreenText, TextFadesWithItsGroupAndItsOwnAlpha) {
    GameObject& panel = Element("Panel", nullptr, {600, 200}, {0.5f, 0.5f}, {0.5f, 0.5f});
    panel.AddComponent<CanvasGroup>().alpha = 0.5f;
    Text& t = Element("Label", &panel, {600, 200}, {0.5f, 0.5f}, {0.5f, 0.5f}).AddComponent<Text>();
    t.text = "A";
    t.SetAlpha(0.5f);
    CanvasDrawList list = Draw();
    ASSERT_EQ(list.quads.size(), 2u);
    // The group's 0.5 times the text's own 0.5. The outline must fade by the same amount, or it
    // would show through as the fill disappears.
    EXPECT_FLOAT_EQ(list.quads[0].color.a, 0.25f) << "outline";
    EXPECT_FLOAT_EQ(list.quads[1].color.a, 0.25f) << "fill";
    t.SetAlpha(0.0f);
    EXPECT_TRUE(Draw().quads.empty());
}

TEST_F(ScreenText, ScaleAndRotationOfTheElementApplyToItsText) {
    Text& t = Element("Notice", nullptr, {600, 200}, {0.5f, 0.5f}, {0.5f, 0.5f}).AddComponent<Text>();
    t.text = "Upgraded!";
    // Without an outline the bounds come from the fill glyphs alone, which keeps the comparisons
    // simple.
    t.outlineWidth = 0;
    Bounds normal;
    for (const UiQuad& q : Draw().quads) normal.Add(q);
    t.GetTransform().SetLocalScale({0.5f, 0.5f, 1});
    Bounds half;
    for (const UiQuad& q : Draw().quads) half.Add(q);
    EXPECT_NEAR(half.Size().x, normal.Size().x * 0.5f, 1e-2f);
    // The scale is put back first, so the next measurement shows the rotation alone.
    t.GetTransform().SetLocalScale({1, 1, 1});
    t.GetTransform().SetLocalEuler({0, 0, 90});
    Bounds turned;
    for (const UiQuad& q : Draw().quads) turned.Add(q);
    EXPECT_NEAR(turned.Size().y, normal.Size().x, 1e-2f) << "upright text runs up the screen";
}

// Builds its own scene instead of using the fixture, because the font path has to be in the
// settings when the scene is constructed.
TEST(ScreenTextFont, AMissingFontDrawsNoTextButEverythingElse) {
    SceneSettings settings;
    settings.fontPath = "/no/such/font.ttf";
    Scene scene(settings);
    GameObject& canvas = scene.CreateObject("MainUI");
    canvas.AddComponent<Canvas>();
    GameObject& label = scene.CreateObject("Label", &canvas);
    label.AddComponent<Text>().text = "12/50";
    label.AddComponent<UiImage>();
    ScreenUi& ui = scene.System<ScreenUi>();
    // With no sprite found the picture falls back to a plain quad, so it accounts for exactly one.
    ui.SetSpriteSource([](std::string_view) { return std::shared_ptr<const Image>(); });
    std::string error;
    EXPECT_FALSE(ui.CheckFont(error));
    EXPECT_NE(error.find("/no/such/font.ttf"), std::string::npos) << error;
    CanvasDrawList list;
    ui.BuildDrawList(list);
    EXPECT_EQ(list.quads.size(), 1u) << "only the picture";
    // Measuring without a font gives zero width rather than failing, so layout code can still call
    // it.
    EXPECT_EQ(ui.MeasureText("12/50", 64).x, 0.0f);
}

}  // namespace
}  // namespace orchard::test
