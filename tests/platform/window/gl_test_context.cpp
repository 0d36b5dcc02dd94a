/*
 * Opens a hidden window with its renderer on first use, hands the same pair to later callers, and
 * replaces it when the other dialect is asked for.
 */
#include "gl_test_context.h"

namespace orchard::test {

GlTestContext& GlTestContext::Get(bool _gles) {
    // SDL keeps one current context per thread: switching dialects reopens.
    static GlTestContext contexts[2];
    static int current = -1;
    int want = _gles ? 1 : 0;
    GlTestContext& c = contexts[want];
    if (current != want) {
        // The renderer goes before the window whose context it uses.
        contexts[1 - want].renderer.reset();
        contexts[1 - want].window.reset();
        WindowOptions o;
        o.hidden = true;
        o.width = 64;
        o.height = 64;
        o.samples = 0;
        o.vsync = false;
        o.gles = _gles;
        c.renderer.reset();
        c.window = Window::Open(o, &c.error);
        if (c.window) {
            GlRenderer::Options ro;
            ro.dialect = c.window->Dialect();
            c.renderer = GlRenderer::Create(ro, &c.error);
        }
        // Set even after a failure, so the same dialect is not tried again; callers check the
        // renderer and read the error.
        current = want;
    }
    return c;
}

}  // namespace orchard::test
