#pragma once

#include <memory>
#include <string>

#include "platform/render/gl_renderer.h"
#include "platform/window/window.h"

namespace orchard::test {

// A hidden window with a GL context and the OpenGL backend, opened once per
// dialect and kept for the whole test program.
struct GlTestContext {
    std::unique_ptr<Window> window;
    std::unique_ptr<GlRenderer> renderer;
    std::string error;

    static GlTestContext& Get(bool _gles = false);
};

}  // namespace orchard::test
