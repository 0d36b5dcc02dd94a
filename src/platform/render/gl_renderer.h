#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/render/glsl_dialect.h"
#include "platform/render/image.h"
#include "platform/render/renderer.h"

namespace orchard {

// The OpenGL backend (3.3 core, or ES 3.0 with the same shaders), through
// libepoxy. Create it, and call everything on it, with its GL context current.
class GlRenderer final : public Renderer {
public:
    struct Options {
        GlslDialect dialect = GlslDialect::DESKTOP_330;
        int shadowMapSize = 2048;  // texels per side; 0 switches shadows off
        bool textureSwizzle = true;  // false on WebGL2, which has none
    };
    // The backend, or null with the reason in _error (a shader that does not
    // compile, a context that is too old).
    static std::unique_ptr<GlRenderer> Create(const Options& _options, std::string* _error);
    ~GlRenderer() override;

    // Draws into the default framebuffer, over a viewport of the frame's size.
    void Render(const RenderFrame& _frame, const CanvasDrawList* _ui) override;
    const char* Name() const override { return "opengl"; }
    // Draws the frame offscreen at the frame's viewport size (with _samples
    // multisampling, 0 for none) and reads it back, rows top to bottom.
    Image RenderToImage(const RenderFrame& _frame, const CanvasDrawList* _ui, int _samples = 4);
    // The drawing half of RenderToImage, without the read-back; false when no
    // offscreen framebuffer can be made. Finish waits until the GPU is done.
    bool RenderOffscreen(const RenderFrame& _frame, const CanvasDrawList* _ui, int _samples = 4);
    void Finish();
    // Draws a tiny frame that goes through every program and blend of a real
    // one, with _pictures on world quads, into the current framebuffer: the
    // driver builds its shader variants and the textures are uploaded before
    // the first real frame (start-up does this while the scene loads). The
    // frame drawn is cleared by the next Render.
    void WarmUp(const std::vector<std::shared_ptr<const Image>>& _pictures);
    // The GL errors raised since the last call ("" when none), e.g. "GL_INVALID_OPERATION".
    std::string TakeGlErrors();

    struct Impl;

private:
    GlRenderer() = default;
    std::unique_ptr<Impl> impl;
};

}  // namespace orchard
