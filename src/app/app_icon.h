#pragma once

#include "platform/render/image.h"

namespace orchard {

// The web app's home-screen icon, _pixels square (16 and up), opaque to every
// corner. Launchers that mask icons into circles or rounded squares may cut
// away everything outside the central circle of 80 % of the width: only the
// background reaches there, the fruit stays inside.
Image PaintAppIcon(int _pixels);

// The icon's background alone: what PaintAppIcon shows outside that circle.
Image PaintAppIconBackground(int _pixels);

// The radius of that circle as a share of the icon's width.
inline constexpr float kAppIconSafeRadius = 0.4f;

}  // namespace orchard
