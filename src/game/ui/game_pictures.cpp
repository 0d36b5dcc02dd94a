/*
 * Paints the game's icons from signed distance functions and registers each under the name it is
 * looked up by. A picture function makes a square painter, lays its shapes back to front and
 * returns the finished image, so the order of the fills decides what covers what. Shapes are
 * functions of a point, with y upward and coordinates roughly within -1 to 1; a value below zero
 * lies inside. Hence subtracting a number grows a shape, adding one shrinks it, Union joins, and
 * Intersect clips. The pictures share no changing state, so one can be edited without touching
 * another.
 */
#include "game/ui/game_pictures.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/render/sdf_painter.h"
#include "platform/render/sprite_library.h"

namespace orchard {
namespace {

using P = SdfPainter;

// Unpacks 0xRRGGBB into channels from 0 to 1, with alpha given apart. For example 0xff4d6d gives
// 255/255 = 1.0, 77/255 = 0.30 and 109/255 = 0.43. Bits above the lowest 24 are masked off, so an
// alpha packed into the number would be ignored.
constexpr Color Hex(uint32_t _rgb, float _a = 1.0f) {
    return {float((_rgb >> 16) & 0xff) / 255.0f, float((_rgb >> 8) & 0xff) / 255.0f, float(_rgb & 0xff) / 255.0f, _a};
}

// Also fills solid dark details such as the keyhole, the eyes and the clock's hands, so a change
// here reaches further than the outlines.
const Color kInk = Hex(0x3b2a3f);      // outlines
const Color kWhite = Hex(0xffffff);
// Partly transparent, so the colour beneath tints the highlight; it has to be painted after the
// surface it lies on.
const Color kShine = Hex(0xffffff, 0.45f);
// In picture units, not pixels, so outlines keep their proportion at whatever size a picture is
// painted.
constexpr float kLine = 0.06f;         // outline width

// "$" from two arcs and a bar, centred on _c with height 2 * _h.
float DollarSign(Vec2 _p, Vec2 _c, float _h, float _w) {
    // The arcs' centres lie r above and below _c with radius r, so both arcs pass through _c and
    // join there into an S.
    float r = _h * 0.45f;
    // Angles run counter-clockwise from the right: 20 to 270 goes over the top and down the left
    // side, ending at the arc's lowest point, which is _c.
    float top = P::Arc(_p, _c + Vec2{0, r}, r, _w, 20.0f, 270.0f);
    // From 200 the sweep passes the bottom and wraps through 360 to 90, the arc's highest point,
    // again _c.
    float bottom = P::Arc(_p, _c - Vec2{0, r}, r, _w, 200.0f, 90.0f);
    // The arcs' centre lines reach 0.9 * _h from _c, so a bar of 1.05 * _h sticks out at both
    // ends.
    float bar = P::Segment(_p, _c + Vec2{0, _h * 1.05f}, _c - Vec2{0, _h * 1.05f}, _w * 0.8f);
    return P::Union(P::Union(top, bottom), bar);
}

// _c is the stem end, not the middle: the leaf runs _len from there in the direction of _angleDeg.
// With _len 0.55 and 15 degrees from {0.1, 0.7}, the tip falls near {0.63, 0.84}.
float Leaf(Vec2 _p, Vec2 _c, float _len, float _angleDeg) {
    float a = _angleDeg * 3.14159265f / 180.0f;
    Vec2 d{std::cos(a), std::sin(a)}, n{-d.y, d.x};
    Vec2 q = _p - _c;
    // Projects the point on the leaf's own axes, along d and across n. This only rotates, so
    // distances stay true and the ellipse can be measured unturned.
    Vec2 local{q.x * d.x + q.y * d.y, q.x * n.x + q.y * n.y};
    return P::Ellipse(local, {_len * 0.5f, 0}, {_len * 0.5f, _len * 0.22f});
}

// The straw goes under the dome and the lid comes after dome and cup, hiding the dome's flat base
// at 0.4 and the cup's rim at 0.3, since the lid spans 0.25 to 0.47.
Image Smoothie(int _pixels) {
    P p(_pixels, _pixels);
    auto cup = [](Vec2 _q) { return P::Polygon(_q, {{-0.5f, 0.3f}, {0.5f, 0.3f}, {0.36f, -0.85f}, {-0.36f, -0.85f}}); };
    auto lid = [](Vec2 _q) { return P::Box(_q, {0, 0.36f}, {0.6f, 0.11f}, 0.08f); };
    // The second term is negative above y = 0.4, so only the upper cap of the circle is kept.
    auto dome = [](Vec2 _q) { return P::Intersect(P::Circle(_q, {0, 0.36f}, 0.48f), -(_q.y - 0.4f)); };
    auto straw = [](Vec2 _q) { return P::Union(P::Segment(_q, {0.08f, 0.5f}, {0.22f, 0.82f}, 0.07f),
                                                P::Segment(_q, {0.22f, 0.82f}, {0.55f, 0.9f}, 0.07f)); };
    auto all = [&](Vec2 _q) { return P::Union(P::Union(cup(_q), lid(_q)), P::Union(straw(_q), dome(_q))); };
    // The joined silhouette, grown by kLine, is inked first; the colours then cover its inside.
    // That leaves one line round the whole drink and none between its parts. A part left out of
    // the union would have no outline.
    p.Fill([&](Vec2 _q) { return all(_q) - kLine; }, kInk);
    p.Fill(straw, Hex(0xff4d6d));
    p.Fill(dome, Hex(0xffe3ee));
    p.Fill(cup, Hex(0xff6f9c));
    // A stripe from y = -0.40 to -0.16, clipped by the cup so that it follows the slanted sides.
    p.Fill([&](Vec2 _q) { return P::Intersect(cup(_q), std::abs(_q.y + 0.28f) - 0.12f); }, Hex(0xffd1e0));
    p.Fill(lid, Hex(0xffffff));
    p.Fill([](Vec2 _q) { return P::Segment(_q, {-0.3f, 0.15f}, {-0.24f, -0.6f}, 0.05f); }, kShine);
    return p.Finish();
}

Image IceCream(int _pixels) {
    P p(_pixels, _pixels);
    auto cone = [](Vec2 _q) { return P::Polygon(_q, {{-0.42f, 0.05f}, {0.42f, 0.05f}, {0.0f, -0.92f}}); };
    auto scoopA = [](Vec2 _q) { return P::Circle(_q, {-0.2f, 0.2f}, 0.3f); };
    auto scoopB = [](Vec2 _q) { return P::Circle(_q, {0.2f, 0.2f}, 0.3f); };
    auto scoopC = [](Vec2 _q) { return P::Circle(_q, {0.0f, 0.5f}, 0.3f); };
    auto cherry = [](Vec2 _q) { return P::Circle(_q, {0.06f, 0.86f}, 0.1f); };
    auto all = [&](Vec2 _q) {
        return P::Union(P::Union(cone(_q), cherry(_q)), P::Union(scoopA(_q), P::Union(scoopB(_q), scoopC(_q))));
    };
    p.Fill([&](Vec2 _q) { return all(_q) - kLine; }, kInk);
    p.Fill(cone, Hex(0xf2b560));
    // Waffle lines clipped to the cone.
    p.Fill([&](Vec2 _q) {
        // Repeats a diagonal line each 0.22 of x + y: the remainder less 0.11 is zero at mid-step,
        // and 0.018 on either side of it counts as inside. The added 4 keeps the argument
        // positive, because fmod takes the sign of its first argument and the pattern would
        // otherwise break where x + y passes zero. The next line does the same for the other
        // diagonal.
        float u = std::abs(std::fmod(_q.x + _q.y + 4.0f, 0.22f) - 0.11f) - 0.018f;
        float v = std::abs(std::fmod(_q.x - _q.y + 4.0f, 0.22f) - 0.11f) - 0.018f;
        // Adding 0.03 shrinks the cone used as the clip, so the lines stop short of its edge; the
        // minimum joins the two sets of lines.
        return P::Intersect(cone(_q) + 0.03f, std::min(u, v));
    }, Hex(0xc98536));
    // The scoops come after the cone and its waffle lines to cover the cone's top, and the upper
    // scoop comes last of the three so that it rests over the lower two.
    p.Fill(scoopA, Hex(0xff9ec4));
    p.Fill(scoopB, Hex(0xfff2c7));
    p.Fill(scoopC, Hex(0x9fe0ff));
    p.Fill(cherry, Hex(0xe8203a));
    p.Fill([](Vec2 _q) { return P::Circle(_q, {-0.08f, 0.6f}, 0.07f); }, kShine);
    return p.Finish();
}

Image Lock(int _pixels) {
    P p(_pixels, _pixels);
    // A half circle over two straight legs, which start where the arc ends, at y = 0.25 and 0.36
    // to each side. The legs run down to -0.1, below the body's top at 0.08, so the body has to be
    // painted after them to hide their ends.
    auto shackle = [](Vec2 _q) {
        return P::Union(P::Arc(_q, {0, 0.25f}, 0.36f, 0.1f, 0.0f, 180.0f),
                        P::Union(P::Segment(_q, {-0.36f, 0.25f}, {-0.36f, -0.1f}, 0.1f),
                                 P::Segment(_q, {0.36f, 0.25f}, {0.36f, -0.1f}, 0.1f)));
    };
    auto body = [](Vec2 _q) { return P::Box(_q, {0, -0.38f}, {0.62f, 0.46f}, 0.12f); };
    p.Fill([&](Vec2 _q) { return P::Union(shackle(_q), body(_q)) - kLine; }, kInk);
    p.Fill(shackle, Hex(0xc9d1dc));
    p.Fill(body, Hex(0xffc531));
    p.Fill([](Vec2 _q) { return P::Box(_q, {0, -0.1f}, {0.52f, 0.08f}, 0.05f); }, Hex(0xffe08a));
    // The keyhole: a round hole joined to a slot that widens downward, from 0.07 to 0.1 on each
    // side.
    p.Fill([](Vec2 _q) {
        return P::Union(P::Circle(_q, {0, -0.32f}, 0.12f), P::Polygon(_q, {{-0.07f, -0.36f}, {0.07f, -0.36f}, {0.1f, -0.62f}, {-0.1f, -0.62f}}));
    }, kInk);
    return p.Finish();
}

Image Build(int _pixels) {
    P p(_pixels, _pixels);
    // A hammer across the picture over a round plate.
    auto plate = [](Vec2 _q) { return P::Circle(_q, {0, 0}, 0.9f); };
    auto handle = [](Vec2 _q) { return P::Segment(_q, {-0.45f, -0.5f}, {0.25f, 0.2f}, 0.09f); };
    auto head = [](Vec2 _q) {
        Vec2 d{0.7071f, -0.7071f};  // the head runs across the handle
        Vec2 c{0.25f, 0.25f};
        Vec2 q = _q - c;
        // Turns the point into the head's axes: x along d, y at right angles to it. The box can
        // then be given upright, 0.36 long and 0.14 thick on each side of its centre.
        Vec2 local{q.x * d.x + q.y * d.y, -q.x * d.y + q.y * d.x};
        return P::Box(local, {0, 0}, {0.36f, 0.14f}, 0.05f);
    };
    p.FillOutlined(plate, Hex(0x4cc3ff), kInk, kLine);
    // The hammer gets a silhouette of its own over the finished plate; joined with the plate's,
    // its outline would vanish under the plate's colour.
    p.Fill([&](Vec2 _q) { return P::Union(handle(_q), head(_q)) - kLine; }, kInk);
    p.Fill(handle, Hex(0xc8874a));
    p.Fill(head, Hex(0xe6ebf2));
    return p.Finish();
}

Image Upgrade(int _pixels) {
    P p(_pixels, _pixels);
    auto plate = [](Vec2 _q) { return P::Circle(_q, {0, 0}, 0.9f); };
    // Head and shaft are one shape before outlining, so no line is drawn where they meet.
    auto arrow = [](Vec2 _q) {
        return P::Union(P::Polygon(_q, {{-0.5f, 0.02f}, {0.0f, 0.62f}, {0.5f, 0.02f}}),
                        P::Box(_q, {0, -0.25f}, {0.2f, 0.35f}, 0.04f));
    };
    p.FillOutlined(plate, Hex(0x3ccf5a), kInk, kLine);
    p.FillOutlined(arrow, kWhite, kInk, kLine * 0.8f);
    return p.Finish();
}

Image Bubble(int _pixels) {
    P p(_pixels, _pixels);
    // The tail starts at y = -0.5, above the box's lower edge at -0.58, so the two overlap and the
    // outline runs round both without a seam.
    auto bubble = [](Vec2 _q) {
        return P::Union(P::Box(_q, {0, 0.12f}, {0.86f, 0.7f}, 0.3f),
                        P::Polygon(_q, {{-0.25f, -0.5f}, {0.15f, -0.5f}, {-0.28f, -0.95f}}));
    };
    p.FillOutlined(bubble, kWhite, kInk, kLine);
    return p.Finish();
}

// Draws one banknote on the caller's painter and does not finish it, so several can be stacked.
// _scale applies to sizes and line widths but not to _c, which stays in picture units.
void BillShape(P& _p, Vec2 _c, float _scale) {
    auto bill = [=](Vec2 _q) { return P::Box(_q, _c, Vec2{0.9f, 0.5f} * _scale, 0.08f * _scale); };
    _p.FillOutlined(bill, Hex(0x5fcf6b), kInk, kLine * _scale);
    // The absolute value turns the solid box into its edge, and taking off 0.025 gives that edge a
    // band reaching as far inward as outward.
    _p.Fill([=](Vec2 _q) { return std::abs(P::Box(_q, _c, Vec2{0.75f, 0.36f} * _scale, 0.05f * _scale)) - 0.025f * _scale; },
            Hex(0x2f9a44));
    _p.Fill([=](Vec2 _q) { return P::Circle(_q, _c, 0.3f * _scale); }, Hex(0xb6f0a8));
    _p.Fill([=](Vec2 _q) { return DollarSign(_q, _c, 0.2f * _scale, 0.045f * _scale); }, Hex(0x1f7a34));
}

Image Money(int _pixels) {
    P p(_pixels, _pixels);
    BillShape(p, {0, 0}, 1.05f);
    return p.Finish();
}

Image Cash(int _pixels) {
    P p(_pixels, _pixels);
    // Back to front: each later note lies higher and a little to the left, leaving a strip of the
    // one before in view.
    BillShape(p, {0.08f, -0.3f}, 0.95f);
    BillShape(p, {-0.02f, -0.05f}, 0.95f);
    BillShape(p, {-0.1f, 0.2f}, 0.95f);
    // Shares the top note's centre, and its half height of 0.48 just covers the note's 0.5 * 0.95
    // = 0.475, so the band crosses it from edge to edge.
    p.FillOutlined([](Vec2 _q) { return P::Box(_q, {-0.1f, 0.2f}, {0.14f, 0.48f}, 0.03f); }, Hex(0xffd54a), kInk, 0.03f);
    return p.Finish();
}

// Kind 1 has oval eyes and a closed smile, kind 3 heart eyes and an open grin. Any other value
// gives oval eyes with the grin, which is how kind 2 is drawn.
Image Smile(int _kind, int _pixels) {
    P p(_pixels, _pixels);
    auto face = [](Vec2 _q) { return P::Circle(_q, {0, 0}, 0.88f); };
    p.FillOutlined(face, Hex(0xffd23f), kInk, kLine);
    p.Fill([](Vec2 _q) { return P::Arc(_q, {-0.05f, 0.05f}, 0.72f, 0.05f, 100.0f, 160.0f); }, Hex(0xffffff, 0.5f));
    if (_kind == 3) {
        // Heart eyes.
        auto heart = [](Vec2 _q, Vec2 _c) {
            // The heart is modelled about five times larger and the point is scaled up to meet it.
            // The result is multiplied by 0.2 again below, because a distance left in the larger
            // units would make outlines and soft edges come out wrong.
            Vec2 q = (_q - _c) * (1.0f / 0.2f);
            float d = P::Union(P::Union(P::Circle(q, {-0.45f, 0.2f}, 0.55f), P::Circle(q, {0.45f, 0.2f}, 0.55f)),
                               P::Polygon(q, {{-0.95f, 0.05f}, {0.95f, 0.05f}, {0.0f, -1.0f}}));
            return d * 0.2f;
        };
        p.Fill([&](Vec2 _q) { return P::Union(heart(_q, {-0.33f, 0.22f}), heart(_q, {0.33f, 0.22f})); }, Hex(0xff3b5c));
    } else {
        p.Fill([](Vec2 _q) {
            return P::Union(P::Ellipse(_q, {-0.3f, 0.25f}, {0.1f, 0.16f}), P::Ellipse(_q, {0.3f, 0.25f}, {0.1f, 0.16f}));
        }, kInk);
    }
    if (_kind == 1) {
        p.Fill([](Vec2 _q) { return P::Arc(_q, {0, 0.05f}, 0.5f, 0.06f, 205.0f, 335.0f); }, kInk);
    } else {
        // An open grin with a tongue.
        auto mouth = [](Vec2 _q) { return P::Intersect(P::Circle(_q, {0, -0.08f}, 0.5f), _q.y + 0.08f); };
        // The mouth is the part of a circle below y = -0.08, which gives the grin its straight
        // upper edge.
        p.Fill(mouth, kInk);
        // The tongue is clipped to the mouth shrunk by 0.04, so a dark rim remains round it.
        p.Fill([&](Vec2 _q) { return P::Intersect(mouth(_q) + 0.04f, P::Circle(_q, {0, -0.6f}, 0.25f)); }, Hex(0xff6b81));
    }
    p.Fill([](Vec2 _q) { return P::Union(P::Ellipse(_q, {-0.58f, -0.12f}, {0.14f, 0.09f}), P::Ellipse(_q, {0.58f, -0.12f}, {0.14f, 0.09f})); },
           Hex(0xff7a59, 0.45f));
    return p.Finish();
}

Image Strawberry(int _pixels) {
    P p(_pixels, _pixels);
    // Two circles make the shoulders and a tapering polygon the point; the final 0.04 grows the
    // union and rounds the polygon's corners.
    auto berry = [](Vec2 _q) {
        return P::Union(P::Union(P::Circle(_q, {-0.3f, 0.18f}, 0.45f), P::Circle(_q, {0.3f, 0.18f}, 0.45f)),
                        P::Polygon(_q, {{-0.72f, 0.08f}, {0.72f, 0.08f}, {0.1f, -0.85f}, {-0.1f, -0.85f}})) - 0.04f;
    };
    auto leaves = [](Vec2 _q) {
        float d = 1e9f;
        // Five leaves fan out from one point. Starting from a huge distance lets the first leaf
        // win the minimum, and the order of the angles does not matter.
        for (float a : {20.0f, 60.0f, 120.0f, 160.0f, 90.0f}) d = std::min(d, Leaf(_q, {0, 0.55f}, 0.45f, a));
        return P::Union(d, P::Segment(_q, {0, 0.55f}, {0.05f, 0.9f}, 0.05f));
    };
    p.Fill([&](Vec2 _q) { return P::Union(berry(_q), leaves(_q)) - kLine; }, kInk);
    p.Fill(berry, Hex(0xf0283f));
    p.Fill([&](Vec2 _q) {
        float d = 1e9f;
        // Rows at -0.5, -0.28, -0.06, 0.16 and 0.38, each with six seeds. The grid is wider than
        // the fruit and relies on the clip below.
        for (float y = -0.5f; y < 0.45f; y += 0.22f)
            for (float x = -0.6f; x < 0.65f; x += 0.24f) {
                // Shifts a row by half the column step, depending on its height: at y = -0.28 the
                // remainder of 2.8 by 2 is 0.8, so the row moves by 0.12; at y = 0.16 it is 1.6
                // and the row stays.
                float ox = std::fmod(std::abs(y * 10.0f), 2.0f) < 1.0f ? 0.12f : 0.0f;
                d = std::min(d, P::Ellipse(_q, {x + ox, y}, {0.03f, 0.05f}));
            }
        // Shrinking the berry by 0.08 keeps the seeds clear of its edge. The leaves are painted
        // later and cover the topmost ones.
        return P::Intersect(d, berry(_q) + 0.08f);
    }, Hex(0xffe27a));
    p.Fill(leaves, Hex(0x45b649));
    p.Fill([](Vec2 _q) { return P::Ellipse(_q, {-0.35f, 0.2f}, {0.1f, 0.16f}); }, kShine);
    return p.Finish();
}

Image Raspberry(int _pixels) {
    P p(_pixels, _pixels);
    // Laid out once, ahead of the shapes that loop over it. Those lambdas hold it by reference, so
    // it must stay unchanged while they are in use.
    std::vector<Vec2> beads;
    for (int row = 0; row < 5; ++row) {
        float y = 0.38f - float(row) * 0.27f;
        // Rows of 3, 4, 4, 4 and 2 beads, 17 in all, for a shape that narrows at both ends.
        int n = row == 4 ? 2 : (row == 0 ? 3 : 4);
        float w = 0.27f;
        // Centres each row on x = 0: four beads fall at -0.405, -0.135, 0.135 and 0.405, three at
        // -0.27, 0 and 0.27.
        for (int i = 0; i < n; ++i) beads.push_back({(float(i) - float(n - 1) * 0.5f) * w, y});
    }
    auto berry = [&](Vec2 _q) {
        float d = 1e9f;
        // Beads of radius 0.17 at a 0.27 step overlap their neighbours. Where four meet in a
        // square, the middle is 0.19 from each centre, so a fleck of the ink below shows through
        // and sets the beads apart.
        for (Vec2 b : beads) d = std::min(d, P::Circle(_q, b, 0.17f));
        return d;
    };
    auto leaves = [](Vec2 _q) {
        return P::Union(P::Union(Leaf(_q, {0, 0.58f}, 0.42f, 30.0f), Leaf(_q, {0, 0.58f}, 0.42f, 150.0f)),
                        P::Segment(_q, {0, 0.58f}, {0, 0.9f}, 0.05f));
    };
    p.Fill([&](Vec2 _q) { return P::Union(berry(_q), leaves(_q)) - kLine; }, kInk);
    p.Fill(berry, Hex(0xd81b60));
    p.Fill([&](Vec2 _q) {
        float d = 1e9f;
        // A small glint up and to the left of each bead's centre, made from the same list so that
        // it follows any change of layout.
        for (Vec2 b : beads) d = std::min(d, P::Circle(_q, b + Vec2{-0.05f, 0.05f}, 0.045f));
        return d;
    }, Hex(0xff8fb8));
    p.Fill(leaves, Hex(0x45b649));
    return p.Finish();
}

Image Cherry(int _pixels) {
    P p(_pixels, _pixels);
    auto fruits = [](Vec2 _q) { return P::Union(P::Circle(_q, {-0.38f, -0.42f}, 0.36f), P::Circle(_q, {0.36f, -0.36f}, 0.36f)); };
    auto stems = [](Vec2 _q) {
        return P::Union(P::Segment(_q, {-0.34f, -0.1f}, {0.1f, 0.7f}, 0.04f), P::Segment(_q, {0.34f, -0.04f}, {0.1f, 0.7f}, 0.04f));
    };
    auto leaf = [](Vec2 _q) { return Leaf(_q, {0.1f, 0.7f}, 0.55f, 15.0f); };
    // Both stems and the leaf start at {0.1, 0.7}, so the silhouette is one connected piece.
    p.Fill([&](Vec2 _q) { return P::Union(P::Union(fruits(_q), stems(_q)), leaf(_q)) - kLine; }, kInk);
    p.Fill(stems, Hex(0x7a5230));
    p.Fill(leaf, Hex(0x45b649));
    // Painted after the stems, whose lower ends lie inside the circles and would otherwise show on
    // the fruit.
    p.Fill(fruits, Hex(0xc9102f));
    p.Fill([](Vec2 _q) { return P::Union(P::Circle(_q, {-0.5f, -0.3f}, 0.08f), P::Circle(_q, {0.24f, -0.24f}, 0.08f)); }, kShine);
    return p.Finish();
}

Image Plum(int _pixels) {
    P p(_pixels, _pixels);
    auto fruit = [](Vec2 _q) { return P::Ellipse(_q, {0, -0.12f}, {0.68f, 0.74f}); };
    auto stem = [](Vec2 _q) { return P::Segment(_q, {0, 0.55f}, {0.08f, 0.85f}, 0.045f); };
    auto leaf = [](Vec2 _q) { return Leaf(_q, {0.06f, 0.72f}, 0.5f, 20.0f); };
    p.Fill([&](Vec2 _q) { return P::Union(P::Union(fruit(_q), stem(_q)), leaf(_q)) - kLine; }, kInk);
    p.Fill(stem, Hex(0x7a5230));
    p.Fill(fruit, Hex(0x7b2d8e));
    // The crease: the left side of a circle centred right of the middle, bulging to x = -0.2 at
    // its widest. It needs the fruit painted before it.
    p.Fill([](Vec2 _q) { return P::Arc(_q, {0.35f, -0.1f}, 0.55f, 0.025f, 120.0f, 230.0f); }, Hex(0x5a1c6b));
    p.Fill(leaf, Hex(0x45b649));
    p.Fill([](Vec2 _q) { return P::Ellipse(_q, {-0.3f, 0.1f}, {0.12f, 0.2f}); }, kShine);
    return p.Finish();
}

Image Worker(int _pixels) {
    P p(_pixels, _pixels);
    auto head = [](Vec2 _q) { return P::Circle(_q, {0, 0.38f}, 0.28f); };
    auto body = [](Vec2 _q) {
        // The second term keeps what lies above y = -0.92, giving the shoulders a flat lower edge.
        return P::Intersect(P::Box(_q, {0, -0.5f}, {0.62f, 0.45f}, 0.3f), -0.92f - _q.y);
    };
    auto cap = [](Vec2 _q) {
        // The crown is the part of a circle above y = 0.47; the brim is centred at x = 0.12, so it
        // juts out to the right.
        return P::Union(P::Intersect(P::Circle(_q, {0, 0.45f}, 0.3f), 0.47f - _q.y),
                        P::Box(_q, {0.12f, 0.47f}, {0.32f, 0.05f}, 0.04f));
    };
    p.Fill([&](Vec2 _q) { return P::Union(P::Union(head(_q), body(_q)), cap(_q)) - kLine; }, kInk);
    p.Fill(body, Hex(0x3d8bff));
    p.Fill([](Vec2 _q) { return P::Box(_q, {0, -0.55f}, {0.1f, 0.35f}, 0.03f); }, Hex(0x2a66c9));
    p.Fill(head, Hex(0xffd0a6));
    p.Fill(cap, Hex(0xffb020));
    return p.Finish();
}

Image Speed(int _pixels) {
    P p(_pixels, _pixels);
    auto bolt = [](Vec2 _q) {
        return P::Polygon(_q, {{0.15f, 0.95f}, {-0.55f, -0.05f}, {-0.05f, -0.05f}, {-0.2f, -0.95f}, {0.55f, 0.15f}, {0.05f, 0.15f}});
    };
    p.FillOutlined(bolt, Hex(0xffd23f), kInk, kLine);
    p.Fill([](Vec2 _q) { return P::Segment(_q, {0.05f, 0.7f}, {-0.3f, 0.08f}, 0.04f); }, kShine);
    return p.Finish();
}

Image Manipulator(int _pixels) {
    P p(_pixels, _pixels);
    auto base = [](Vec2 _q) { return P::Box(_q, {-0.45f, -0.78f}, {0.38f, 0.12f}, 0.05f); };
    auto arm = [](Vec2 _q) {
        return P::Union(P::Segment(_q, {-0.45f, -0.65f}, {-0.2f, 0.2f}, 0.1f), P::Segment(_q, {-0.2f, 0.2f}, {0.45f, 0.45f}, 0.09f));
    };
    auto joints = [](Vec2 _q) { return P::Union(P::Circle(_q, {-0.45f, -0.65f}, 0.13f), P::Circle(_q, {-0.2f, 0.2f}, 0.13f)); };
    auto claw = [](Vec2 _q) {
        return P::Union(P::Segment(_q, {0.45f, 0.45f}, {0.72f, 0.7f}, 0.06f), P::Segment(_q, {0.45f, 0.45f}, {0.75f, 0.22f}, 0.06f));
    };
    p.Fill([&](Vec2 _q) { return P::Union(P::Union(base(_q), arm(_q)), P::Union(joints(_q), claw(_q))) - kLine; }, kInk);
    p.Fill(base, Hex(0x8c96a8));
    p.Fill(arm, Hex(0xff8a24));
    p.Fill(claw, Hex(0xc9d1dc));
    // Last, so that the discs cover the arm's lower end and the bend where its two segments meet.
    p.Fill(joints, Hex(0x5d6678));
    return p.Finish();
}

Image Container(int _pixels) {
    P p(_pixels, _pixels);
    auto crate = [](Vec2 _q) { return P::Box(_q, {0, -0.1f}, {0.8f, 0.65f}, 0.08f); };
    // Slices peeking out of the top.
    p.FillOutlined([](Vec2 _q) { return P::Intersect(P::Circle(_q, {-0.3f, 0.55f}, 0.26f), 0.55f - _q.y); },
                   Hex(0xff5a6e), kInk, 0.04f);
    p.FillOutlined([](Vec2 _q) { return P::Intersect(P::Circle(_q, {0.3f, 0.55f}, 0.26f), 0.55f - _q.y); },
                   Hex(0x9b4dca), kInk, 0.04f);
    // Painted over the slices: their flat sides lie at y = 0.55, exactly the crate's top, and its
    // outline hides that edge.
    p.FillOutlined(crate, Hex(0xd9954a), kInk, kLine);
    p.Fill([](Vec2 _q) {
        // The inner absolute value mirrors the crate about its middle, so one expression gives two
        // dark lines, at y = 0.12 and y = -0.32, each 0.05 thick.
        float planks = std::abs(std::abs(_q.y + 0.1f) - 0.22f) - 0.025f;
        return P::Intersect(planks, P::Box(_q, {0, -0.1f}, {0.72f, 0.6f}));
    }, Hex(0xa8672a));
    return p.Finish();
}

Image Farm(int _pixels) {
    P p(_pixels, _pixels);
    auto barn = [](Vec2 _q) { return P::Polygon(_q, {{-0.75f, -0.85f}, {0.75f, -0.85f}, {0.75f, 0.1f}, {0.0f, 0.75f}, {-0.75f, 0.1f}}); };
    p.FillOutlined(barn, Hex(0xe0403a), kInk, kLine);
    // Strokes all three sides of the gable triangle, so the white trim follows both roof slopes
    // and also crosses the barn at y = 0.1.
    p.Fill([](Vec2 _q) { return std::abs(P::Polygon(_q, {{-0.75f, 0.1f}, {0.0f, 0.75f}, {0.75f, 0.1f}})) - 0.04f; }, kWhite);
    auto door = [](Vec2 _q) { return P::Box(_q, {0, -0.5f}, {0.32f, 0.35f}); };
    p.Fill(door, Hex(0xffffff));
    // A cross in the barn's red, clipped to the door so that the strokes' ends cannot spill onto
    // the wall.
    p.Fill([&](Vec2 _q) {
        return P::Intersect(P::Union(P::Segment(_q, {-0.3f, -0.83f}, {0.3f, -0.17f}, 0.04f),
                                     P::Segment(_q, {-0.3f, -0.17f}, {0.3f, -0.83f}, 0.04f)), door(_q) - 0.001f);
    }, Hex(0xe0403a));
    p.Fill([](Vec2 _q) { return P::Circle(_q, {0, 0.28f}, 0.12f); }, Hex(0xffffff));
    return p.Finish();
}

Image Close(int _pixels) {
    P p(_pixels, _pixels);
    p.FillOutlined([](Vec2 _q) { return P::Circle(_q, {0, 0}, 0.85f); }, Hex(0xff4d4d), kInk, kLine);
    p.Fill([](Vec2 _q) {
        return P::Union(P::Segment(_q, {-0.35f, -0.35f}, {0.35f, 0.35f}, 0.1f), P::Segment(_q, {-0.35f, 0.35f}, {0.35f, -0.35f}, 0.1f));
    }, kWhite);
    return p.Finish();
}

Image Clock(int _pixels) {
    P p(_pixels, _pixels);
    p.FillOutlined([](Vec2 _q) { return P::Circle(_q, {0, 0}, 0.86f); }, Hex(0x35b8ff), kInk, kLine);
    p.Fill([](Vec2 _q) { return P::Circle(_q, {0, 0}, 0.66f); }, kWhite);
    // Hour marks at 12, 3, 6 and 9.
    p.Fill([](Vec2 _q) {
        float d = 1e9f;
        // Each mark runs outward along its direction from 0.5 to 0.6, inside the white dial's
        // radius of 0.66.
        for (Vec2 dir : {Vec2{0, 1}, Vec2{1, 0}, Vec2{0, -1}, Vec2{-1, 0}})
            d = P::Union(d, P::Segment(_q, dir * 0.5f, dir * 0.6f, 0.045f));
        return d;
    }, Hex(0x9aa6c8));
    // The hands at ten past ten.
    p.Fill([](Vec2 _q) {
        // The first hand is shorter and thicker, 0.33 long against 0.5, which tells hours from
        // minutes. The hub painted next covers their shared end.
        return P::Union(P::Segment(_q, {0, 0}, {-0.26f, 0.2f}, 0.07f), P::Segment(_q, {0, 0}, {0.3f, 0.4f}, 0.055f));
    }, kInk);
    p.Fill([](Vec2 _q) { return P::Circle(_q, {0, 0}, 0.09f); }, Hex(0xff4d6d));
    // Radius 0.76 is midway between the dial at 0.66 and the plate at 0.86, which puts the shine
    // on the blue rim.
    p.Fill([](Vec2 _q) { return P::Arc(_q, {0, 0}, 0.76f, 0.04f, 100.0f, 160.0f); }, kShine);
    return p.Finish();
}

Image Trophy(int _pixels) {
    P p(_pixels, _pixels);
    // A gold cup: a rim over a half-round bowl, two handles, a stem, a step and a wooden plinth.
    auto bowl = [](Vec2 _q) {
        // The second term keeps the circle's lower half; its flat side at 0.78 falls within the
        // rim, which spans 0.72 to 0.88.
        return P::Union(P::Box(_q, {0, 0.8f}, {0.56f, 0.08f}, 0.04f), P::Intersect(P::Circle(_q, {0, 0.78f}, 0.52f), _q.y - 0.78f));
    };
    auto handles = [](Vec2 _q) {
        // The left handle sweeps from 90 to 270 through the left side; the right one goes from 270
        // to 90, wrapping through 0 to bulge the other way.
        return P::Union(P::Arc(_q, {-0.5f, 0.58f}, 0.2f, 0.055f, 90.0f, 270.0f),
                        P::Arc(_q, {0.5f, 0.58f}, 0.2f, 0.055f, 270.0f, 90.0f));
    };
    auto stem = [](Vec2 _q) { return P::Union(P::Box(_q, {0, -0.04f}, {0.08f, 0.3f}), P::Box(_q, {0, -0.42f}, {0.3f, 0.1f}, 0.04f)); };
    auto plinth = [](Vec2 _q) { return P::Box(_q, {0, -0.68f}, {0.5f, 0.15f}, 0.05f); };
    auto all = [&](Vec2 _q) { return P::Union(P::Union(bowl(_q), handles(_q)), P::Union(stem(_q), plinth(_q))); };
    p.Fill([&](Vec2 _q) { return all(_q) - kLine; }, kInk);
    p.Fill(handles, Hex(0xf0a818));
    p.Fill(stem, Hex(0xf0a818));
    p.Fill(bowl, Hex(0xffd23f));
    p.Fill(plinth, Hex(0x9a6232));
    p.Fill([](Vec2 _q) { return P::Box(_q, {0, -0.68f}, {0.26f, 0.05f}, 0.02f); }, Hex(0xffd23f));
    p.Fill([](Vec2 _q) { return P::Star(_q, {0, 0.54f}, 0.2f, 0.085f, 5); }, kWhite);
    p.Fill([](Vec2 _q) { return P::Segment(_q, {-0.36f, 0.7f}, {-0.26f, 0.42f}, 0.045f); }, kShine);
    return p.Finish();
}

// A pointing hand in a white glove, the index finger's tip near the top middle.
Image Hand(int _pixels) {
    P p(_pixels, _pixels);
    auto glove = [](Vec2 _q) {
        float palm = P::Box(_q, {0.05f, -0.32f}, {0.36f, 0.34f}, 0.2f);
        float index = P::Segment(_q, {-0.16f, -0.1f}, {-0.16f, 0.74f}, 0.14f);
        float thumb = P::Segment(_q, {-0.28f, -0.28f}, {-0.52f, 0.02f}, 0.12f);
        float knuckles = P::Union(P::Union(P::Circle(_q, {0.08f, 0.06f}, 0.14f), P::Circle(_q, {0.28f, 0.0f}, 0.13f)),
                                  P::Circle(_q, {0.42f, -0.12f}, 0.11f));
        float cuff = P::Box(_q, {0.05f, -0.78f}, {0.3f, 0.14f}, 0.06f);
        return P::Union(P::Union(P::Union(palm, index), P::Union(thumb, knuckles)), cuff);
    };
    p.Fill([&](Vec2 _q) { return glove(_q) - 0.07f; }, kInk);
    // One white fill merges palm, fingers and cuff, so the separate fingers are suggested only by
    // the creases drawn next.
    p.Fill(glove, kWhite);
    // Creases between the folded fingers, and the cuff's band.
    p.Fill([](Vec2 _q) {
        return P::Union(P::Segment(_q, {0.18f, 0.02f}, {0.18f, -0.12f}, 0.025f),
                        P::Segment(_q, {0.35f, -0.06f}, {0.35f, -0.18f}, 0.025f));
    }, Hex(0xb9c3d6));
    // Smaller than the cuff by 0.04 on every side, so a white border stays round the band.
    p.Fill([](Vec2 _q) { return P::Box(_q, {0.05f, -0.78f}, {0.26f, 0.1f}, 0.04f); }, Hex(0x35b8ff));
    p.Fill([](Vec2 _q) { return P::Segment(_q, {-0.2f, 0.62f}, {-0.2f, 0.3f}, 0.03f); }, Hex(0xdfe6f2));
    return p.Finish();
}

// A broad arrow pointing up, white with an outline: tinted on the ground and at the screen's edge.
Image GuideArrow(int _pixels) {
    P p(_pixels, _pixels);
    auto arrow = [](Vec2 _q) {
        return P::Polygon(_q, {Vec2{0.0f, 0.9f}, Vec2{0.74f, 0.12f}, Vec2{0.3f, 0.12f}, Vec2{0.3f, -0.86f},
                               Vec2{-0.3f, -0.86f}, Vec2{-0.3f, 0.12f}, Vec2{-0.74f, 0.12f}});
    };
    // The edge is slightly see-through, unlike the ink of the icons, and the white arrow painted
    // over it leaves just the outer 0.08 showing.
    p.Fill([&](Vec2 _q) { return arrow(_q) - 0.08f; }, Hex(0x3b2a3f, 0.85f));
    p.Fill(arrow, kWhite);
    return p.Finish();
}

// A soft white ring, for a place to drive to.
Image GuideRing(int _pixels) {
    P p(_pixels, _pixels);
    // Taking the absolute value of the circle's distance makes a ring about radius 0.8. The glow
    // goes first so that the two sharp bands lie over it.
    p.Glow([](Vec2 _q) { return std::fabs(P::Circle(_q, {0, 0}, 0.8f)) - 0.06f; }, Hex(0xffffff, 0.6f), 0.12f);
    // A dark edge on both sides, so that the ring reads on a light zone as on the grass.
    p.Fill([](Vec2 _q) { return std::fabs(P::Circle(_q, {0, 0}, 0.8f)) - 0.1f; }, Hex(0x3b2a3f, 0.55f));
    // The white band spans 0.735 to 0.865 over a dark one from 0.7 to 0.9, leaving 0.035 of dark
    // on each side.
    p.Fill([](Vec2 _q) { return std::fabs(P::Circle(_q, {0, 0}, 0.8f)) - 0.065f; }, kWhite);
    return p.Finish();
}

}  // namespace

// Passes functions rather than images, so the library supplies the pixel size when it calls them.
// The names are a contract: a counter's icon is set by name, and a farm save stores held slices by
// their fruit picture's name, so renaming a fruit here also affects saves already written.
void RegisterGamePictures(SpriteLibrary& _library) {
    _library.Register("smoothie", &Smoothie, 256);
    _library.Register("icecream", &IceCream, 256);
    _library.Register("lock", &Lock, 256);
    _library.Register("build", &Build, 256);
    _library.Register("upgrade", &Upgrade, 256);
    _library.Register("bubble", &Bubble, 256);
    _library.Register("money", &Money, 256);
    _library.Register("cash", &Cash, 256);
    // The three faces share one function; a lambda without captures fixes the kind and leaves the
    // one-argument form the other painters have.
    _library.Register("smile1", [](int _pixels) { return Smile(1, _pixels); }, 256);
    _library.Register("smile2", [](int _pixels) { return Smile(2, _pixels); }, 256);
    _library.Register("smile3", [](int _pixels) { return Smile(3, _pixels); }, 256);
    _library.Register("strawberry", &Strawberry, 256);
    _library.Register("raspberry", &Raspberry, 256);
    _library.Register("cherry", &Cherry, 256);
    _library.Register("plum", &Plum, 256);
    _library.Register("worker", &Worker, 256);
    _library.Register("speed", &Speed, 256);
    _library.Register("manipulator", &Manipulator, 256);
    _library.Register("container", &Container, 256);
    _library.Register("farm", &Farm, 256);
    _library.Register("close", &Close, 256);
    _library.Register("clock", &Clock, 256);
    _library.Register("trophy", &Trophy, 256);
    _library.Register("hand", &Hand, 256);
    _library.Register("guideArrow", &GuideArrow, 256);
    _library.Register("guideRing", &GuideRing, 256);
}

}  // namespace orchard
