#pragma once

namespace orchard {

// Where a page may only play sound after a gesture (the browser), resumes
// the audio output on the next touch, click or key, and on every later one
// until it plays. Nothing to do on the desktop. Main thread, after the device opened.
void ResumeAudioOnGesture();

}  // namespace orchard
