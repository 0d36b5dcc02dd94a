#include "platform/audio/audio_gesture.h"

#include <emscripten.h>

// A browser lets audio start only inside a gesture that counts as one (a
// touch's end, a click, a key; not a touch's start), so each of those tries
// until the output runs: SDL's own attempt, made once on the first
// touchstart, is refused on phones.
EM_JS(void, orchard_resume_audio_on_gesture, (), {
    var sdl = Module["SDL2"];
    var ctx = sdl && sdl.audioContext;
    if (!ctx) return;
    var events = ["touchend", "pointerup", "mousedown", "keydown", "click"];
    var resume = function() {
        if (ctx.state !== "running") ctx.resume();
    };
    events.forEach(function(e) { document.addEventListener(e, resume, true); });
    ctx.addEventListener("statechange", function() {
        if (ctx.state !== "running") return;
        events.forEach(function(e) { document.removeEventListener(e, resume, true); });
    });
});

namespace orchard {

void ResumeAudioOnGesture() { orchard_resume_audio_on_gesture(); }

}  // namespace orchard
