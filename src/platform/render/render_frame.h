#pragma once

#include <memory>
#include <vector>

#include "platform/core/color.h"
#include "platform/core/vec2.h"
#include "platform/core/vec3.h"
#include "platform/render/image.h"
#include "platform/render/matrix4.h"

namespace orchard {

struct CachedMesh;

// How one sub-mesh of a drawn mesh looks.
struct SurfaceDraw {
    Color color = Color::White();
    float gloss = 0.2f;
    bool unlit = false;
};

// One mesh renderer to draw this frame.
struct MeshDraw {
    const CachedMesh* mesh = nullptr;
    Matrix4 model;
    size_t firstSurface = 0;  // into RenderFrame::surfaces, one per sub-mesh
    bool castShadows = true;
    bool transparent = false;         // some surface has alpha below 1
    std::vector<float> morphWeights;  // empty: the mesh as built
    float viewDepth = 0.0f;
    bool inView = true;    // touches the camera's view (else only its shadow is drawn)
    bool inShadow = true;  // touches the shadow map's box
};

enum class QuadBlend { ALPHA, ADDITIVE };

// A textured quad in the world (pictures, particles), drawn after the opaque
// meshes, back to front. Corners go bottom-left, bottom-right, top-right, top-left.
struct WorldQuad {
    Vec3 corners[4];
    Color color = Color::White();
    std::shared_ptr<const Image> image;  // null: plain colour
    QuadBlend blend = QuadBlend::ALPHA;
    float viewDepth = 0.0f;
};

// The sun and the light around it.
struct LightSetup {
    Vec3 direction{0.35f, -0.8f, 0.45f};  // the way the light travels, unit length
    Color color{1.0f, 0.96f, 0.88f, 1.0f};
    float intensity = 1.0f;
    Color ambient{0.55f, 0.6f, 0.7f, 1.0f};
    float shadowStrength = 0.6f;
    bool shadows = true;
    Matrix4 shadowViewProjection;  // world to the shadow map's clip space
    float shadowTexelWorld = 0.05f;  // world units per shadow-map texel, for the bias
    int shadowMapSize = 2048;        // texels per side that shadowViewProjection was fitted for
};

// Everything a backend needs to draw one frame, gathered from the scene.
struct RenderFrame {
    Vec2 viewport{1, 1};  // pixels
    bool hasCamera = false;
    Matrix4 view;
    Matrix4 projection;
    Matrix4 viewProjection;
    Vec3 cameraPosition;
    Vec3 cameraRight{1, 0, 0};
    Vec3 cameraUp{0, 1, 0};
    Vec3 cameraForward{0, 0, 1};
    Color skyColor{0.52f, 0.76f, 0.95f, 1.0f};
    Color horizonColor{0.98f, 0.90f, 0.78f, 1.0f};
    float fogStart = 60.0f;
    float fogEnd = 180.0f;
    LightSetup light;

    std::vector<MeshDraw> meshes;
    std::vector<SurfaceDraw> surfaces;
    std::vector<WorldQuad> quads;

    // What the scene held, for the frame-time overlay.
    size_t sceneObjects = 0;
    size_t spriteCount = 0;
    size_t particleCount = 0;

    void Clear() {
        meshes.clear();
        surfaces.clear();
        quads.clear();
        hasCamera = false;
        sceneObjects = spriteCount = particleCount = 0;
    }
};

}  // namespace orchard
