#pragma once

namespace orchard {

class SpriteLibrary;

// Adds the game's pictures to _library, each 256 x 256 when cached: product
// icons ("smoothie", "icecream"), "lock", "build", "upgrade", "bubble" (speech
// bubble), "money" (a bill), "cash" (a bundle of bills), smiley faces
// "smile1".."smile3", fruit ("strawberry", "raspberry", "cherry", "plum"),
// upgrade-panel icons ("worker", "speed", "manipulator", "container",
// "farm"), "close", the ending's "clock" and "trophy", and the guide's
// "hand", "guideArrow" and "guideRing". Registered with the game's components.
void RegisterGamePictures(SpriteLibrary& _library);

}  // namespace orchard
