/*
 * Turns one frame's statistics into quads and text at the end of a canvas draw list. Append lays
 * out everything from the panel's top-left corner, in units with the origin at the canvas centre
 * and y up: the dark panel first, then six text lines, then the bar graph with its reference line.
 * It keeps nothing between calls, and the frame history it reads belongs to the caller.
 */
#include "platform/window/frame_overlay.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/render/canvas_draw_list.h"
#include "platform/ui/screen_ui.h"

namespace orchard {
namespace {

void Rect(CanvasDrawList& _list, Vec2 _min, Vec2 _max, const Color& _color) {
    UiQuad q;
    // Corners run counter-clockwise from the bottom left. The v coordinate falls as y rises, so
    // the top edge has v 0.
    q.corners[0] = {_min.x, _min.y};
    q.corners[1] = {_max.x, _min.y};
    q.corners[2] = {_max.x, _max.y};
    q.corners[3] = {_min.x, _max.y};
    q.uv[0] = {0, 1};
    q.uv[1] = {1, 1};
    q.uv[2] = {1, 0};
    q.uv[3] = {0, 0};
    q.color = _color;
    _list.quads.push_back(std::move(q));
}

}  // namespace

void FrameOverlay::Append(CanvasDrawList& _list, ScreenUi& _ui, const FrameOverlayStats& _s) const {
    if (!visible) return;
    // A list with no canvas size yet is laid out as 1080 by 1920, which puts the panel's corner at
    // (-520, 940).
    Vec2 size = _list.canvasSize.x > 0 ? _list.canvasSize : Vec2{1080, 1920};
    const float margin = 20.0f, width = 900.0f, lineHeight = 40.0f, fontSize = 32.0f, graphHeight = 90.0f;
    char line[6][160];
    float last = _s.frames ? _s.frames->Last() : 0.0f, avg = _s.frames ? _s.frames->Average() : 0.0f;
    float worst = _s.frames ? _s.frames->Max() : 0.0f;
    std::snprintf(line[0], sizeof line[0], "frame %.2f ms  avg %.2f  max %.2f%s", last, avg, worst,
                  _s.paused ? "  (paused)" : "");
    // The rate comes from the average frame time, so 20 ms reads as 50 fps; with no samples it
    // shows 0 instead of dividing by zero.
    std::snprintf(line[1], sizeof line[1], "fps %.0f  update %.2f ms  render %.2f ms", avg > 0 ? 1000.0f / avg : 0.0f,
                  _s.updateMs, _s.renderMs);
    std::snprintf(line[2], sizeof line[2], "draw calls %d  state changes %d  triangles %d", _s.render.drawCalls,
                  _s.render.stateChanges, _s.render.triangles);
    std::snprintf(line[3], sizeof line[3], "meshes %d in %d batches  shadow casters %d in %d", _s.render.meshes,
                  _s.render.meshBatches, _s.render.shadowCasters, _s.render.shadowBatches);
    std::snprintf(line[4], sizeof line[4], "objects %zu  sprites %zu  particles %zu", _s.objects, _s.sprites,
                  _s.particles);
    std::snprintf(line[5], sizeof line[5], "world quads %d  ui quads %d", _s.render.worldQuads, _s.render.uiQuads);
    const int lines = 6;
    Vec2 topLeft{-size.x * 0.5f + margin, size.y * 0.5f - margin};
    // Six lines of 40, the graph's 90 and three margins of 20 (above the text, between text and
    // graph, below the graph) make 390.
    float height = lines * lineHeight + graphHeight + 3 * margin;
    Rect(_list, {topLeft.x, topLeft.y - height}, {topLeft.x + width, topLeft.y}, {0.05f, 0.05f, 0.1f, 0.7f});

    TextStyle style;
    style.fontSize = fontSize;
    style.color = {0.95f, 1.0f, 0.9f, 1.0f};
    style.outlineWidth = 0.0f;
    style.align = TextAlign::LEFT;
    for (int i = 0; i < lines; ++i)
        _ui.AppendText(_list, line[i], {topLeft.x + margin, topLeft.y - margin - float(i) * lineHeight}, style, false);

    // One bar per frame; the line marks 16.7 ms (60 frames a second).
    if (!_s.frames || _s.frames->Count() == 0) return;
    float graphBottom = topLeft.y - height + margin, graphLeft = topLeft.x + margin;
    // The 860 units inside the margins are shared by 120 slots, about 7.2 each, so a history not
    // yet full leaves the right side empty.
    float barWidth = (width - 2 * margin) / float(FrameTimes::kCapacity);
    const float msTop = 33.3f;
    for (size_t i = 0; i < _s.frames->Count(); ++i) {
        float ms = _s.frames->At(i);
        // Full height stands for 33.3 ms: 16.65 ms gives a bar of 45, and 50 ms is cut off at 90
        // to stay inside the panel.
        float h = std::min(ms / msTop, 1.0f) * graphHeight;
        Color c = ms <= 16.7f ? Color{0.4f, 0.9f, 0.4f, 0.9f} : (ms <= 33.3f ? Color{1, 0.8f, 0.2f, 0.9f} : Color{1, 0.3f, 0.3f, 0.9f});
        float x = graphLeft + float(i) * barWidth;
        // A fifth of each slot stays free as a gap, and a height of at least 1 keeps very short
        // frames visible.
        Rect(_list, {x, graphBottom}, {x + barWidth * 0.8f, graphBottom + std::max(h, 1.0f)}, c);
    }
    float y60 = graphBottom + 16.7f / msTop * graphHeight;
    Rect(_list, {graphLeft, y60 - 1.0f}, {graphLeft + width - 2 * margin, y60 + 1.0f}, {1, 1, 1, 0.5f});
}

}  // namespace orchard
