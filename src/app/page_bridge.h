#pragma once

namespace orchard {

class Scene;

// Lets the web page ask the running game about itself: one object's state
// (as a state dump lists it) and where a UI object sits on the screen, for
// the browser tests and a debugging console. Nothing on the desktop. The
// scene must outlive the page (it does: the page never ends the game).
void ShareWithPage(Scene& _scene);

}  // namespace orchard
