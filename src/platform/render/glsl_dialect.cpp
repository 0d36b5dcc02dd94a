/*
 * Builds complete GLSL source for the mesh, shadow, sky and quad programs by joining a dialect
 * header to a shared stage body. Each body is written once and has to compile as both desktop 3.30
 * and ES 3.00, so anything that differs between them belongs in the headers. A program's vertex
 * outputs and fragment inputs match by name, type and flat qualifier, so change the two stages
 * together. Attribute locations are fixed in the text, and the vertex setup has to agree with
 * them.
 */
#include "platform/render/glsl_dialect.h"

namespace orchard {
namespace {

constexpr std::string_view kDesktopHeader = "#version 330 core\n";
// ES gives fragment shaders no default float precision and gives sampler2DShadow none in either
// stage, so the mesh shader would not compile without these lines. The same header serves both
// stages.
constexpr std::string_view kGlesHeader =
    "#version 300 es\n"
    "precision highp float;\n"
    "precision highp int;\n"
    "precision highp sampler2D;\n"
    "precision highp sampler2DShadow;\n";

// Lit, shadowed, fogged flat-shaded meshes.
constexpr std::string_view kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
// Per instance: the model matrix's columns; the drawn sub-mesh's colour and (gloss, unlit).
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
layout(location = 6) in vec4 aColor;
layout(location = 7) in vec4 aSurface;
uniform mat4 uViewProjection;
uniform mat4 uShadowMatrix;
uniform float uShadowNormalOffset;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vShadow;
flat out vec4 vColor;
flat out vec2 vSurface;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    mat3 m = mat3(model);
    // The cofactor matrix is the inverse transpose up to its determinant, whose sign keeps mirrored normals outward.
    mat3 cofactor = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
    float handed = dot(m[0], cofactor[0]) < 0.0 ? -1.0 : 1.0;
    vec4 world = model * vec4(aPosition, 1.0);
    vec3 n = normalize(cofactor * aNormal) * handed;
    vWorld = world.xyz;
    vNormal = n;
    // Looking the shadow up a little off the surface keeps lit faces free of acne.
    vShadow = uShadowMatrix * vec4(world.xyz + n * uShadowNormalOffset, 1.0);
    vColor = aColor;
    vSurface = aSurface.xy;
    gl_Position = uViewProjection * world;
}
)";

// Sunlight returns 1.0 outside the shadow map, so distant ground stays lit; with two of its four
// lookups lit it returns about 0.5. uShadowStrength scales the darkening: at 0.6 a fully shadowed
// point keeps 0.4 of the direct sun. uSunDirection points away from the sun and must be unit
// length, since it is not normalised here. Unlit surfaces skip the lighting but still get fog.
// With uFog at (50, 150), a distance of 100 gives fog 0.5 and a blend of 0.25 * 0.85, about 0.21;
// the max avoids dividing by zero when both ends are equal.
constexpr std::string_view kMeshFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vShadow;
flat in vec4 vColor;
flat in vec2 vSurface;  // gloss, unlit
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform float uShadowStrength;
uniform int uShadows;
uniform sampler2DShadow uShadowMap;
uniform vec2 uShadowTexel;
uniform vec3 uCameraPosition;
uniform vec3 uSkyColor;
uniform vec3 uHorizonColor;
uniform vec2 uFog;
layout(location = 0) out vec4 fragColor;

float Sunlight() {
    vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    p.z -= 0.0015;
    // Four bilinear comparisons spread over 4 x 4 texels: a soft edge.
    float lit = 0.0;
    lit += texture(uShadowMap, vec3(p.xy + vec2(-1.0, -1.0) * uShadowTexel, p.z));
    lit += texture(uShadowMap, vec3(p.xy + vec2( 1.0, -1.0) * uShadowTexel, p.z));
    lit += texture(uShadowMap, vec3(p.xy + vec2(-1.0,  1.0) * uShadowTexel, p.z));
    lit += texture(uShadowMap, vec3(p.xy + vec2( 1.0,  1.0) * uShadowTexel, p.z));
    return lit * 0.25;
}

void main() {
    vec3 base = vColor.rgb;
    float gloss = vSurface.x;
    vec3 color = base;
    if (vSurface.y < 0.5) {
        vec3 n = normalize(vNormal);
        vec3 toSun = -uSunDirection;
        float ndl = dot(n, toSun);
        float sun = ndl > 0.0 && uShadows == 1 ? mix(1.0, Sunlight(), uShadowStrength) : 1.0;
        float direct = clamp(ndl, 0.0, 1.0) * sun;
        // Sky light from above, warm bounce from the ground below.
        float hemi = n.y * 0.5 + 0.5;
        vec3 ambient = uAmbient * mix(0.8, 1.15, hemi);
        vec3 v = normalize(uCameraPosition - vWorld);
        vec3 h = normalize(toSun + v);
        float specular = pow(max(dot(n, h), 0.0), mix(8.0, 80.0, gloss)) * gloss * 0.6 * direct;
        color = base * (ambient * 0.62 + uSunColor * direct * 0.58) + uSunColor * specular;
    }
    float dist = length(vWorld - uCameraPosition);
    float fog = clamp((dist - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
    color = mix(color, uHorizonColor, fog * fog * 0.85);
    fragColor = vec4(color, vColor.a);
}
)";

// Locations 0 and 2 to 5 match the mesh program, so the same vertex and instance layout can feed
// both passes.
constexpr std::string_view kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
uniform mat4 uShadowMatrix;
void main() { gl_Position = uShadowMatrix * (mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0)); }
)";

// Writes no colour: the pass yields only the depth that rasterisation produces.
constexpr std::string_view kShadowFragment = R"(
void main() {}
)";

// A full-screen triangle painted with the sky gradient.
constexpr std::string_view kSkyVertex = R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// With a camera, the pixel is unprojected on the near and far planes and the line between them
// gives the view direction, whose y is the height in the sky. Without one, screen height stands
// in, reaching 0.5 at the top edge. Anything at or below the horizon clamps to uHorizonColor. The
// 0.6 power makes the gradient climb quickly: a height of 0.1 already gives t of about 0.25.
constexpr std::string_view kSkyFragment = R"(
in vec2 vNdc;
uniform mat4 uInverseViewProjection;
uniform int uHasCamera;
uniform vec3 uSkyColor;
uniform vec3 uHorizonColor;
layout(location = 0) out vec4 fragColor;
void main() {
    float up = vNdc.y * 0.5;
    if (uHasCamera == 1) {
        vec4 a = uInverseViewProjection * vec4(vNdc, -1.0, 1.0);
        vec4 b = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
        vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
        up = dir.y;
    }
    float t = pow(clamp(up, 0.0, 1.0), 0.6);
    fragColor = vec4(mix(uHorizonColor, uSkyColor, t), 1.0);
}
)";

// Textured, tinted quads: pictures and particles in the world, the screen UI.
constexpr std::string_view kQuadVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// The tint multiplies alpha as well as colour, so white leaves the texture unchanged. Nothing is
// discarded, so fully transparent texels still reach blending and any enabled depth write.
constexpr std::string_view kQuadFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = texture(uTexture, vUv) * vColor; }
)";

}  // namespace

// An unknown program name yields an empty string without even a header, so callers can tell it
// from real source. Names are matched exactly, including case.
std::string ShaderSource(GlslDialect _dialect, std::string_view _program, ShaderStage _stage) {
    std::string_view body;
    bool vs = _stage == ShaderStage::VERTEX;
    if (_program == "mesh") body = vs ? kMeshVertex : kMeshFragment;
    else if (_program == "shadow") body = vs ? kShadowVertex : kShadowFragment;
    else if (_program == "sky") body = vs ? kSkyVertex : kSkyFragment;
    else if (_program == "quad") body = vs ? kQuadVertex : kQuadFragment;
    else return {};
    // The header goes first because #version must precede everything but comments and white space,
    // and each body opens with a newline.
    std::string out(_dialect == GlslDialect::GLES_300 ? kGlesHeader : kDesktopHeader);
    out += body;
    return out;
}

}  // namespace orchard
