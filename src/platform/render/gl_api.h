#pragma once

// The OpenGL entry points: libepoxy on the desktop (GL 3.3 core or ES 3.0,
// whichever the system gives); in the browser emscripten's WebGL2 bindings,
// which speak OpenGL ES 3.0. Include only from .cpp files.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace orchard::gl {

// Whether the current context is desktop OpenGL (not ES), and its version
// times ten (33 for 3.3). WebGL2 is OpenGL ES 3.0.
#ifdef __EMSCRIPTEN__
inline bool IsDesktop() { return false; }
inline int Version() { return 30; }
#else
inline bool IsDesktop() { return epoxy_is_desktop_gl(); }
inline int Version() { return epoxy_gl_version(); }
#endif

}  // namespace orchard::gl
