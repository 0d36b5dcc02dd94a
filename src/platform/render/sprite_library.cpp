/*
 * Draws the built-in pictures in code and hands them out by name. The constructor registers a
 * painter for each; Get runs it once and keeps the result in drawn, while Paint runs it at the
 * size asked for and keeps nothing. One mutex guards entries and drawn: Register, Get, Paint and
 * Names lock it, and Find relies on its caller holding it.
 */
#include "platform/render/sprite_library.h"

#include <algorithm>
#include <cmath>

#include "platform/render/sdf_painter.h"

namespace orchard {
namespace {

using P = SdfPainter;

constexpr Color Hex(uint32_t _rgb, float _a = 1.0f) {
    return {float((_rgb >> 16) & 0xff) / 255.0f, float((_rgb >> 8) & 0xff) / 255.0f, float(_rgb & 0xff) / 255.0f, _a};
}

const Color kWhite = Hex(0xffffff);

Image JoystickBase(int _pixels) {
    P p(_pixels, _pixels);
    p.Fill([](Vec2 _q) { return P::Circle(_q, {0, 0}, 0.97f); }, Hex(0x000000, 0.18f));
    // The absolute value of a circle's distance leaves just its rim: here a ring from radius 0.85
    // to 0.95.
    p.Fill([](Vec2 _q) { return std::abs(P::Circle(_q, {0, 0}, 0.9f)) - 0.05f; }, Hex(0xffffff, 0.75f));
    return p.Finish();
}

Image JoystickKnob(int _pixels) {
    P p(_pixels, _pixels);
    p.Fill([](Vec2 _q) { return P::Circle(_q, {0, -0.04f}, 0.92f); }, Hex(0x000000, 0.25f));
    p.Fill([](Vec2 _q) { return P::Circle(_q, {0, 0}, 0.88f); }, Hex(0xffffff, 0.95f));
    p.Fill([](Vec2 _q) { return std::abs(P::Circle(_q, {0, 0}, 0.62f)) - 0.03f; }, Hex(0xd0d6e0, 0.9f));
    return p.Finish();
}

Image RoundedRect(int _pixels) {
    P p(_pixels, _pixels);
    p.Fill([](Vec2 _q) { return P::Box(_q, {0, 0}, {0.99f, 0.99f}, 0.4f); }, kWhite);
    return p.Finish();
}

Image SoftDot(int _pixels) {
    P p(_pixels, _pixels);
    // The glow ends at radius 0.45 + 0.5 = 0.95, short of the picture's edge at 1, so no square
    // outline shows.
    p.Glow([](Vec2 _q) { return P::Circle(_q, {0, 0}, 0.45f); }, kWhite, 0.5f);
    return p.Finish();
}

Image GlowStar(int _pixels) {
    P p(_pixels, _pixels);
    // Painted first so that the star lies over it; the glow ends at radius 0.68, inside the star's
    // tips at 0.95.
    p.Glow([](Vec2 _q) { return P::Circle(_q, {0, 0}, 0.08f); }, Hex(0xffffff, 0.7f), 0.6f);
    p.Fill([](Vec2 _q) { return P::Star(_q, {0, 0}, 0.95f, 0.16f, 4); }, kWhite);
    return p.Finish();
}

// Twice as tall as wide: _pixels is the height.
Image LightBeam(int _pixels) {
    // Brightest along the middle, fading to the sides and to the top.
    Image img;
    img.width = std::max(1, _pixels / 2);
    img.height = _pixels;
    img.rgba.resize(size_t(img.width) * img.height * 4);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            float u = (float(x) + 0.5f) / float(img.width) * 2.0f - 1.0f;
            float v = 1.0f - (float(y) + 0.5f) / float(img.height);  // 0 bottom, 1 top
            // The second factor brings the sides down to 0, where the exponential alone would
            // leave about 0.7 percent.
            float across = std::exp(-u * u * 5.0f) * (1.0f - u * u);
            // The min term softens the foot of the beam, from 0.4 at the bottom to full strength
            // at v = 0.05.
            float along = std::pow(1.0f - v, 1.5f) * std::min(1.0f, v * 12.0f + 0.4f);
            uint8_t* px = &img.rgba[(size_t(y) * img.width + x) * 4];
            // White even where alpha is 0, so filtering does not pull in a dark colour.
            px[0] = px[1] = px[2] = 255;
            px[3] = uint8_t(std::lround(std::clamp(across * along, 0.0f, 1.0f) * 255.0f));
        }
    return img;
}

// A plain white square, for untextured quads.
Image White(int _pixels) {
    Image img;
    img.width = img.height = _pixels;
    img.rgba.assign(size_t(_pixels) * size_t(_pixels) * 4, 255);
    return img;
}

}  // namespace

SpriteLibrary::SpriteLibrary() {
    Register("joystickBase", &JoystickBase, 256);
    Register("joystickKnob", &JoystickKnob, 256);
    Register("roundedRect", &RoundedRect, 256);
    Register("softDot", &SoftDot, 64);
    Register("glowStar", &GlowStar, 128);
    Register("lightBeam", &LightBeam, 128);
    Register("white", &White, 4);
}

SpriteLibrary& SpriteLibrary::Global() {
    static SpriteLibrary library;
    return library;
}

void SpriteLibrary::Register(std::string_view _name, Painter _paint, int _pixels) {
    std::lock_guard lock(mutex);
    // An empty painter or a size below 1 is dropped without a report, like a repeated name.
    if (Find(_name) || !_paint || _pixels < 1) return;
    entries.push_back({std::string(_name), std::move(_paint), _pixels});
}

const SpriteLibrary::Entry* SpriteLibrary::Find(std::string_view _name) const {
    auto it = std::find_if(entries.begin(), entries.end(), [&](const Entry& _e) { return _e.name == _name; });
    return it == entries.end() ? nullptr : &*it;
}

std::shared_ptr<const Image> SpriteLibrary::Get(std::string_view _name) {
    std::lock_guard lock(mutex);
    if (auto it = drawn.find(_name); it != drawn.end()) return it->second;
    const Entry* e = Find(_name);
    if (!e) return nullptr;
    // Painted with the mutex held, so two threads asking at once get one shared image. A painter
    // must therefore not call back into the library, as it would lock the same mutex twice.
    auto image = std::make_shared<const Image>(e->paint(e->pixels));
    drawn.emplace(std::string(_name), image);
    return image;
}

std::optional<Image> SpriteLibrary::Paint(std::string_view _name, int _pixels) const {
    Painter paint;
    {
        std::lock_guard lock(mutex);
        const Entry* e = Find(_name);
        if (!e || _pixels < 1) return std::nullopt;
        paint = e->paint;
    }
    // Runs on a copy of the painter after the lock is released, so a large picture does not hold
    // up other threads.
    return paint(_pixels);
}

std::vector<std::string_view> SpriteLibrary::Names() const {
    std::lock_guard lock(mutex);
    std::vector<std::string_view> out;
    for (const Entry& e : entries) out.push_back(e.name);
    return out;
}

}  // namespace orchard
