#include "platform/audio/audio_gesture.h"

namespace orchard {

// A desktop's audio device plays as soon as it is opened.
void ResumeAudioOnGesture() {}

}  // namespace orchard
