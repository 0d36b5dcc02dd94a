#pragma once

#include <string>
#include <string_view>

namespace orchard {

// Which GLSL the shaders are compiled as: desktop OpenGL 3.3 core, or
// OpenGL ES 3.0 (phones, browsers). The bodies are shared; only the header differs.
enum class GlslDialect { DESKTOP_330, GLES_300 };

enum class ShaderStage { VERTEX, FRAGMENT };

// The full source of one of the renderer's shaders ("mesh", "shadow", "sky",
// "quad") for that dialect and stage; empty for an unknown name.
std::string ShaderSource(GlslDialect _dialect, std::string_view _program, ShaderStage _stage);

}  // namespace orchard
