#include "app/page_bridge.h"

#include <emscripten.h>

#include <cstdio>
#include <string>

#include "platform/data/state_dump.h"
#include "platform/scene/scene.h"
#include "platform/ui/screen_ui.h"

namespace orchard {
namespace {

Scene* shared = nullptr;
std::string answer;  // the text of the last answer, alive until the next question

}  // namespace

void ShareWithPage(Scene& _scene) { shared = &_scene; }

}  // namespace orchard

// The page's questions, called through Module.ccall; each answer is JSON text.
extern "C" {

// The object at _path ("Player", "MainUI/UpgradePanel/Speed") in state-dump
// form, or null when there is none.
EMSCRIPTEN_KEEPALIVE const char* orchard_object(const char* _path) {
    using namespace orchard;
    GameObject* o = shared && _path ? shared->FindByPath(_path) : nullptr;
    answer = o ? StateDump::ObjectText(*shared, *o) : "null";
    return answer.c_str();
}

// The centre of the UI object at _path in drawing-buffer pixels, [x, y]
// from the top left, or null when it is not laid out (inactive, absent).
EMSCRIPTEN_KEEPALIVE const char* orchard_screen_point(const char* _path) {
    using namespace orchard;
    GameObject* o = shared && _path ? shared->FindByPath(_path) : nullptr;
    Vec2 p;
    if (!o || !shared->System<ScreenUi>().ScreenCentre(*o, p)) {
        answer = "null";
    } else {
        char text[64];
        std::snprintf(text, sizeof text, "[%.2f,%.2f]", double(p.x), double(p.y));
        answer = text;
    }
    return answer.c_str();
}

// Frames stepped so far.
EMSCRIPTEN_KEEPALIVE double orchard_frames() { return orchard::shared ? double(orchard::shared->FrameCount()) : 0.0; }

}  // extern "C"
