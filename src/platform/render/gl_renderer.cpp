/*
 * Draws a RenderFrame and an optional canvas list with OpenGL, into the window or into an
 * offscreen target that can be read back as an image. A frame first uploads its morphed vertices
 * and instances, then fills the shadow map, then draws sky, meshes, world quads and UI, and last
 * frees GPU copies long out of use. The passes read the batches and stream offsets left by the
 * preparation, so that must run first. Meshes and textures are uploaded on first use and stamped
 * with the frame number, which eviction compares. Every call, destruction included, needs the GL
 * context current.
 */
#include "platform/render/gl_renderer.h"

#include "platform/render/gl_api.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/render/canvas_draw_list.h"
#include "platform/render/gl_program.h"
#include "platform/render/mesh_batcher.h"
#include "platform/render/mesh_cache.h"
#include "platform/render/quad_batcher.h"

namespace orchard {
namespace {

// Evict looks only on every 120th frame, so a copy really goes 601 to 720 frames after its last
// use: one last drawn in frame 1 is still kept at 600 (599 frames old) and freed at 720.
constexpr uint64_t kEvictAfterFrames = 600;  // GPU copies unused this long are freed

// A mesh on the GPU: its flat-shaded vertices for the view, and for the
// shadow map its positions welded (shared corners once) with an index list,
// which saves the vertex work that a depth-only pass would otherwise repeat.
struct GpuMesh {
    GLuint vao = 0;
    GLuint vbo = 0;
    GLuint shadowVao = 0, shadowVbo = 0, shadowIbo = 0;
    // Length of the index list, which is the mesh's full vertex count and not the smaller number
    // of welded positions.
    GLsizei shadowIndices = 0;
    uint64_t lastUsed = 0;
    // Leaves the names as they are, so the entry must be dropped right after. GL ignores a name of
    // 0, so a half-filled entry may be freed too.
    void Free() {
        GLuint vaos[] = {vao, shadowVao};
        glDeleteVertexArrays(2, vaos);
        GLuint buffers[] = {vbo, shadowVbo, shadowIbo};
        glDeleteBuffers(3, buffers);
    }
};

// Compares the raw bits of the floats, so only exactly equal corners weld and equality always
// agrees with the hash. 0.0 and -0.0 count as different, which costs one extra vertex and changes
// no shape.
struct PositionKey {
    uint32_t bits[3];
    bool operator==(const PositionKey& _o) const {
        return bits[0] == _o.bits[0] && bits[1] == _o.bits[1] && bits[2] == _o.bits[2];
    }
};
// Each coordinate has its own multiplier, so the same numbers in another order usually hash
// differently. A collision costs only time, since the key's == decides.
struct PositionHash {
    size_t operator()(const PositionKey& _k) const {
        return size_t(_k.bits[0]) * 73856093u ^ size_t(_k.bits[1]) * 19349663u ^ size_t(_k.bits[2]) * 83492791u;
    }
};

// The cache finds a texture by its picture's address, which can be reused once the picture is
// freed; the weak pointer tells the two apart without keeping the picture alive. `version` is the
// picture's version when its texels were last uploaded.
struct GpuTexture {
    std::weak_ptr<const Image> source;
    GLuint id = 0;
    uint64_t version = 0;
    uint64_t lastUsed = 0;
};

constexpr GLuint kFirstInstanceAttribute = 2;  // model columns 2..5, colour 6, surface 7
constexpr GLuint kInstanceAttributes = 6;
// Slot 6, after the four model columns in 2 to 5; the surface parameters follow in 7.
constexpr GLuint kColorAttribute = kFirstInstanceAttribute + 4;

// The vertex attributes of a mesh's VAO (the array buffer bound): position and
// normal per vertex, and the per-instance ones, stepped once per instance.
void SetupMeshAttributes() {
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    // The divisor is stored in the VAO and needs setting once. The pointers are still missing
    // here: PointInstances must run before each draw.
    for (GLuint a = kFirstInstanceAttribute; a < kFirstInstanceAttribute + kInstanceAttributes; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
}

// A byte offset into the bound buffer, as GL takes it: counted as an integer,
// for arithmetic on a null pointer is undefined.
const void* BufferOffset(size_t _bytes) { return reinterpret_cast<const void*>(_bytes); }

// Points the bound VAO's instance attributes at _first and on in the instance buffer
// (ES 3.0 has no base instance, so each batch re-points them).
void PointInstances(GLuint _buffer, size_t _first) {
    // glVertexAttribPointer records the buffer bound at the time of the call, so this bind has to
    // come before the pointers below.
    glBindBuffer(GL_ARRAY_BUFFER, _buffer);
    const size_t base = _first * sizeof(MeshInstance);
    // A matrix attribute takes four slots of four floats. Column c starts c * 16 bytes into the
    // model, so column 2 of instance 3 lies at 3 * sizeof(MeshInstance) + offsetof(model) + 32.
    for (GLuint c = 0; c < 4; ++c)
        glVertexAttribPointer(kFirstInstanceAttribute + c, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                              BufferOffset(base + offsetof(MeshInstance, model) + c * 4 * sizeof(float)));
    // The view pass points this slot and the next at the surface buffer afterwards. The shadow
    // pass keeps them as set here, for they are enabled in its VAO and an enabled array needs a
    // buffer behind it.
    glVertexAttribPointer(kFirstInstanceAttribute + 4, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                          BufferOffset(base + offsetof(MeshInstance, color)));
    glVertexAttribPointer(kFirstInstanceAttribute + 5, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                          BufferOffset(base + offsetof(MeshInstance, params)));
}

// Points the bound VAO's colour and surface attributes at the looks of one
// sub-mesh's row, from _first on in the surface buffer.
void PointSurfaces(GLuint _buffer, size_t _first) {
    // Must follow PointInstances, which sets the same two slots; the model columns stay as that
    // call left them.
    glBindBuffer(GL_ARRAY_BUFFER, _buffer);
    const size_t base = _first * sizeof(SurfaceInstance);
    glVertexAttribPointer(kColorAttribute, 4, GL_FLOAT, GL_FALSE, sizeof(SurfaceInstance),
                          BufferOffset(base + offsetof(SurfaceInstance, color)));
    glVertexAttribPointer(kColorAttribute + 1, 4, GL_FLOAT, GL_FALSE, sizeof(SurfaceInstance),
                          BufferOffset(base + offsetof(SurfaceInstance, params)));
}

// glUniform writes to the program in use, so _p.Use() has to come before any of these overloads. A
// name the program lacks gives location -1, which GL silently ignores.
void Uniform(GlProgram& _p, const char* _name, const Matrix4& _m) {
    glUniformMatrix4fv(_p.Location(_name), 1, GL_FALSE, _m.m);
}
void Uniform(GlProgram& _p, const char* _name, const Vec3& _v) { glUniform3f(_p.Location(_name), _v.x, _v.y, _v.z); }
// Sends r, g and b only: the uniform must be a vec3, and alpha is dropped.
void Uniform(GlProgram& _p, const char* _name, const Color& _c) { glUniform3f(_p.Location(_name), _c.r, _c.g, _c.b); }
void Uniform(GlProgram& _p, const char* _name, float _f) { glUniform1f(_p.Location(_name), _f); }
void Uniform(GlProgram& _p, const char* _name, int _i) { glUniform1i(_p.Location(_name), _i); }

// Uploads _image with its whole mip chain, each level the 2 x 2 box average
// of the one above (what glGenerateMipmap does, but a software driver does it
// far slower). A picture that is white with coverage in alpha (the font's
// pages, soft dots) goes up as one channel read back as (1, 1, 1, r): a
// quarter of the memory, the same texels. That needs texture swizzles, which
// WebGL2 lacks; without them every picture goes up as RGBA.
void UploadMipmapped(const Image& _image, bool _swizzle, std::vector<uint8_t>& _scratch) {
    // Works on the texture bound to GL_TEXTURE_2D, and needs at least w * h * 4 bytes in rgba,
    // which Texture checks before calling.
    int w = _image.width, h = _image.height;
    bool whiteAlpha = _swizzle;
    const std::vector<uint8_t>& rgba = _image.rgba;
    // Stops at the first pixel that is not white. With _swizzle off it never starts, and the
    // picture stays at four channels.
    for (size_t i = 0, n = size_t(w) * size_t(h); i < n && whiteAlpha; ++i)
        whiteAlpha = rgba[i * 4] == 255 && rgba[i * 4 + 1] == 255 && rgba[i * 4 + 2] == 255;
    int channels = whiteAlpha ? 1 : 4;
    std::vector<uint8_t> level(size_t(w) * size_t(h) * size_t(channels));
    if (whiteAlpha) {
        for (size_t i = 0; i < level.size(); ++i) level[i] = rgba[i * 4 + 3];
    } else {
        std::copy(rgba.begin(), rgba.begin() + std::ptrdiff_t(level.size()), level.begin());
    }
    // Both cases set the swizzle, because a texture name is reused when its picture changes: a
    // white page that later gains colour would otherwise still be read as (1, 1, 1, r).
    if (_swizzle) {
        GLint swizzleWhite[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
        GLint swizzleSame[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
        const GLint* swizzle = whiteAlpha ? swizzleWhite : swizzleSame;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, swizzle[0]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, swizzle[1]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, swizzle[2]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, swizzle[3]);
    }
    GLenum internal = whiteAlpha ? GL_R8 : GL_RGBA8, format = whiteAlpha ? GL_RED : GL_RGBA;
    // Rows are packed tightly. With GL's default alignment of 4, a one-channel row of 5 texels
    // would be read as if it took 8 bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Halves each side, rounding down but never below 1, until the 1 x 1 level is up: a 5 x 2
    // picture gives 5 x 2, 2 x 1 and 1 x 1. The chain has to be complete, or the mipmapped filter
    // that Texture sets could not sample it.
    for (int mip = 0;; ++mip) {
        glTexImage2D(GL_TEXTURE_2D, mip, GLint(internal), w, h, 0, format, GL_UNSIGNED_BYTE, level.data());
        if (w == 1 && h == 1) break;
        int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
        _scratch.assign(size_t(nw) * size_t(nh) * size_t(channels), 0);
        for (int y = 0; y < nh; ++y) {
            // The clamp matters once a side is down to 1: rows 0 and 1 both become row 0, which
            // then counts twice. On an odd side the last row or column drops out, so 5 columns
            // average as 0 with 1 and 2 with 3.
            int y0 = std::min(y * 2, h - 1), y1 = std::min(y * 2 + 1, h - 1);
            for (int x = 0; x < nw; ++x) {
                int x0 = std::min(x * 2, w - 1), x1 = std::min(x * 2 + 1, w - 1);
                for (int c = 0; c < channels; ++c) {
                    auto at = [&](int _x, int _y) { return unsigned(level[(size_t(_y) * size_t(w) + size_t(_x)) * size_t(channels) + size_t(c)]); };
                    // Four bytes sum to at most 1020, and the + 2 below rounds to nearest: 10, 11,
                    // 11 and 11 make 43, and 45 / 4 gives 11 where plain division would give 10.
                    unsigned sum = at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1);
                    _scratch[(size_t(y) * size_t(nw) + size_t(x)) * size_t(channels) + size_t(c)] = uint8_t((sum + 2) / 4);
                }
            }
        }
        // The new level becomes the source of the next one, and the old storage serves as the next
        // scratch. The caller's vector keeps an allocation between uploads.
        level.swap(_scratch);
        w = nw;
        h = nh;
    }
}

// Alpha stays as it is and nothing is clamped, so an intensity above 1 can give channels above 1.
Color Scaled(const Color& _c, float _s) { return {_c.r * _s, _c.g * _s, _c.b * _s, _c.a}; }

}  // namespace

struct GlRenderer::Impl {
    // Set by Create before Init, which picks the shader dialect and decides from it whether a
    // shadow map exists at all.
    Options options;
    GlProgram meshProgram, shadowProgram, skyProgram, quadProgram;
    // For the sky's triangle, which has no vertex data; a core profile still wants some VAO bound
    // to draw.
    GLuint emptyVao = 0;
    // All morphed vertices of the current frame, one mesh after the other.
    GLuint streamVao = 0, streamVbo = 0;
    GLuint quadVao = 0, quadVbo = 0;
    GLuint instanceVbo = 0, surfaceVbo = 0;
    size_t instanceCapacity = 0;  // bytes allocated in instanceVbo
    size_t surfaceCapacity = 0;   // bytes allocated in surfaceVbo
    MeshBatcher meshBatcher;
    GLuint whiteTexture = 0;
    // Both stay 0 when options.shadowMapSize is 0; each use of the shadow pass checks that option
    // first.
    GLuint shadowFbo = 0, shadowTexture = 0;
    int shadowSize = 0;  // texels per side of shadowTexture now
    // The ms set exists only with multisampling and is what gets drawn into then. The resolve set
    // always holds the finished picture, and has a depth buffer only when it is drawn into
    // directly.
    GLuint msFbo = 0, msColor = 0, msDepth = 0, resolveFbo = 0, resolveColor = 0, resolveDepth = 0;
    // -1 samples means no target yet; a real count is clamped to 0 or more, so the two never
    // match.
    int offscreenWidth = 0, offscreenHeight = 0, offscreenSamples = -1;
    // Keyed by CachedMesh::uid. References to entries survive later insertions, but not the erase
    // in Evict.
    std::unordered_map<uint64_t, GpuMesh> meshes;
    std::unordered_map<const Image*, GpuTexture> textures;
    std::vector<MeshVertex> morphScratch, streamVertices;
    std::vector<uint8_t> mipScratch;
    std::vector<size_t> streamOffset;  // per frame mesh: first vertex in the stream, or SIZE_MAX
    QuadBatcher batcher;
    // Raised before any work of a frame, so everything the frame touches carries its number.
    uint64_t frameNumber = 0;

    ~Impl();
    bool Init(std::string* _error);
    GpuMesh& MeshBuffers(const CachedMesh& _mesh);
    GLuint Texture(const std::shared_ptr<const Image>& _image);
    void Evict();
    void PrepareMorphs(const RenderFrame& _frame);
    // Morphed vertices and the instance buffer of this frame's batches.
    void PrepareFrame(const RenderFrame& _frame) {
        // The batcher is told to build shadow batches under the same conditions on light and
        // options that the passes test, and the upload needs its finished instance list.
        PrepareMorphs(_frame);
        meshBatcher.Build(_frame, _frame.light.shadows && options.shadowMapSize > 0);
        UploadInstances();
    }
    // Sets _base to the batch's first vertex in the buffer it binds; draws add it to their own
    // first vertex.
    void BindBatch(const MeshBatch& _batch, size_t& _base);
    // Texels per side for _frame: what it was fitted for, at most the options' size.
    int ShadowSize(const RenderFrame& _frame) const {
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // does not allow. A frame fitted for 2048 under an option of 1024 gets 1024.
        return std::clamp(_frame.light.shadowMapSize, 1, std::max(options.shadowMapSize, 1));
    }
    void SizeShadowMap(int _size) {
        // Storage is replaced only when the size changes. The texture's name stays, so its filter
        // and compare settings and its place in shadowFbo stay as well.
        if (_size == shadowSize) return;
        shadowSize = _size;
        glBindTexture(GL_TEXTURE_2D, shadowTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, _size, _size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    }
    void UploadInstances();
    void DrawMeshBatch(const MeshBatch& _batch, RenderStats& _stats);
    void ShadowPass(const RenderFrame& _frame, RenderStats& _stats);
    void MainPass(const RenderFrame& _frame, const CanvasDrawList* _ui, GLuint _target, RenderStats& _stats);
    void DrawBatches(RenderStats& _stats);
    bool EnsureOffscreen(int _w, int _h, int _samples);
    void FreeOffscreen();
};

// Also runs after an Init that failed halfway: names never made are 0, and GL skips those. The
// four programs delete themselves when the members go.
GlRenderer::Impl::~Impl() {
    for (auto& [id, m] : meshes) {
        m.Free();
    }
    for (auto& [ptr, t] : textures) glDeleteTextures(1, &t.id);
    GLuint vaos[] = {emptyVao, streamVao, quadVao};
    glDeleteVertexArrays(3, vaos);
    GLuint buffers[] = {streamVbo, quadVbo, instanceVbo, surfaceVbo};
    glDeleteBuffers(4, buffers);
    glDeleteTextures(1, &whiteTexture);
    glDeleteTextures(1, &shadowTexture);
    glDeleteFramebuffers(1, &shadowFbo);
    FreeOffscreen();
}

// Returns false with a message at the first thing that fails and cleans up little itself; Create
// then drops the object, whose destructor frees what was made.
bool GlRenderer::Impl::Init(std::string* _error) {
    bool desktop = gl::IsDesktop();
    int version = gl::Version();
    // The shader text is written for one dialect, so the context's kind has to match it and not
    // just its version: a desktop context is refused for GLES_300 whatever its number.
    if (options.dialect == GlslDialect::DESKTOP_330 && (!desktop || version < 33)) {
        if (_error) *_error = "OpenGL 3.3 core is needed, the context has " + std::string(reinterpret_cast<const char*>(glGetString(GL_VERSION)));
        return false;
    }
    if (options.dialect == GlslDialect::GLES_300 && desktop) {
        if (_error) *_error = "the GLSL ES dialect needs an OpenGL ES 3.0 context";
        return false;
    }
    if (options.dialect == GlslDialect::GLES_300 && version < 30) {
        if (_error) *_error = "OpenGL ES 3.0 is needed";
        return false;
    }
    struct {
        GlProgram* program;
        const char* name;
    } programs[] = {{&meshProgram, "mesh"}, {&shadowProgram, "shadow"}, {&skyProgram, "sky"}, {&quadProgram, "quad"}};
    for (auto& p : programs) {
        std::string err;
        if (!p.program->Build(ShaderSource(options.dialect, p.name, ShaderStage::VERTEX),
                              ShaderSource(options.dialect, p.name, ShaderStage::FRAGMENT), &err)) {
            if (_error) *_error = std::string("shader \"") + p.name + "\": " + err;
            return false;
        }
    }
    glGenVertexArrays(1, &emptyVao);
    glGenBuffers(1, &instanceVbo);
    glGenBuffers(1, &surfaceVbo);

    glGenVertexArrays(1, &streamVao);
    glGenBuffers(1, &streamVbo);
    // The VAO remembers streamVbo by name, so PrepareMorphs can give the buffer new storage each
    // frame without setting these pointers again.
    glBindVertexArray(streamVao);
    glBindBuffer(GL_ARRAY_BUFFER, streamVbo);
    SetupMeshAttributes();

    glGenVertexArrays(1, &quadVao);
    glGenBuffers(1, &quadVbo);
    glBindVertexArray(quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    // Reads u and the float after it, and the colour below reads four floats from r on. QuadVertex
    // must keep those members next to each other and in order.
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), reinterpret_cast<void*>(offsetof(QuadVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), reinterpret_cast<void*>(offsetof(QuadVertex, r)));
    glBindVertexArray(0);

    // A quad's colour times white is the colour itself, so quads without a usable picture go
    // through the same shader.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTexture);
    glBindTexture(GL_TEXTURE_2D, whiteTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    if (options.shadowMapSize > 0) {
        // Sized for each frame's viewport when drawn (ShadowSize); small until then.
        glGenTextures(1, &shadowTexture);
        SizeShadowMap(std::min(options.shadowMapSize, 256));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Sampling now returns the result of comparing a reference depth with the stored one, not
        // the depth. With the linear filter above, drivers usually blend the results of
        // neighbouring texels, which softens the edge.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &shadowFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
        // There is no colour attachment, so drawing and reading colour are switched off; some
        // desktop drivers call the framebuffer incomplete otherwise.
        GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            if (_error) *_error = "the shadow map's framebuffer is incomplete";
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            return false;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    return true;
}

// Uploads on the first request for a uid and afterwards only renews the stamp. The vertices are
// not compared again, so different contents need a different uid. The first request also changes
// the bound VAO, so callers bind theirs after this returns.
GpuMesh& GlRenderer::Impl::MeshBuffers(const CachedMesh& _mesh) {
    GpuMesh& m = meshes[_mesh.uid];
    if (!m.vao) {
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vbo);
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(_mesh.data.vertices.size() * sizeof(MeshVertex)),
                     _mesh.data.vertices.data(), GL_STATIC_DRAW);
        SetupMeshAttributes();

        // Welds equal positions for the shadow pass. A cube of 12 triangles comes in as 36
        // vertices and leaves 8 positions with 36 indices; normals, which keep the flat-shaded
        // corners apart, play no part here.
        std::unordered_map<PositionKey, uint32_t, PositionHash> welded;
        std::vector<Vec3> positions;
        std::vector<uint32_t> indices;
        indices.reserve(_mesh.data.vertices.size());
        for (const MeshVertex& v : _mesh.data.vertices) {
            PositionKey k{};
            std::memcpy(k.bits, &v.position, sizeof k.bits);
            // The candidate index is the slot the position would take next. If the key is already
            // there, the map keeps the earlier index and nothing is added.
            auto [it, added] = welded.try_emplace(k, uint32_t(positions.size()));
            if (added) positions.push_back(v.position);
            indices.push_back(it->second);
        }
        glGenVertexArrays(1, &m.shadowVao);
        glGenBuffers(1, &m.shadowVbo);
        glGenBuffers(1, &m.shadowIbo);
        glBindVertexArray(m.shadowVao);
        glBindBuffer(GL_ARRAY_BUFFER, m.shadowVbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(positions.size() * sizeof(Vec3)), positions.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3), reinterpret_cast<void*>(0));
        for (GLuint a = kFirstInstanceAttribute; a < kFirstInstanceAttribute + kInstanceAttributes; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
        // The element buffer binding belongs to the VAO, so this must happen while shadowVao is
        // bound.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.shadowIbo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)), indices.data(),
                     GL_STATIC_DRAW);
        m.shadowIndices = GLsizei(indices.size());
    }
    m.lastUsed = frameNumber;
    return m;
}

// Returns a texture ready to bind, with the white one standing in for a picture that is null, has
// no size or holds fewer bytes than its size needs. That check keeps UploadMipmapped from reading
// past the end.
GLuint GlRenderer::Impl::Texture(const std::shared_ptr<const Image>& _image) {
    if (!_image || _image->width <= 0 || _image->height <= 0 ||
        _image->rgba.size() < size_t(_image->width) * size_t(_image->height) * 4)
        return whiteTexture;
    GpuTexture& t = textures[_image.get()];
    // A new picture at a freed one's address must not reuse the old texels.
    bool stale = t.source.expired() || t.source.lock() != _image;
    // Uploads for a new entry, for another picture at the same address, or when the picture's
    // version has moved on. The texture name is kept in the last two cases. The upload binds to
    // the active texture unit, which DrawBatches has set to 0.
    if (!t.id || stale || t.version != _image->version) {
        if (!t.id) glGenTextures(1, &t.id);
        glBindTexture(GL_TEXTURE_2D, t.id);
        UploadMipmapped(*_image, options.textureSwizzle, mipScratch);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        t.source = _image;
        t.version = _image->version;
    }
    t.lastUsed = frameNumber;
    return t.id;
}

// Runs after drawing, when whatever the frame used carries the current number and cannot be old
// enough to go.
void GlRenderer::Impl::Evict() {
    if (frameNumber % 120 != 0) return;
    for (auto it = meshes.begin(); it != meshes.end();) {
        if (frameNumber - it->second.lastUsed > kEvictAfterFrames) {
            it->second.Free();
            it = meshes.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures.begin(); it != textures.end();) {
        // A texture whose picture is gone is freed without waiting for its age, since nobody can
        // ask for it again.
        if (it->second.source.expired() || frameNumber - it->second.lastUsed > kEvictAfterFrames) {
            glDeleteTextures(1, &it->second.id);
            it = textures.erase(it);
        } else {
            ++it;
        }
    }
}

// Lays the morphed meshes end to end in one buffer and notes where each begins. Two of them with
// 300 and 120 vertices get offsets 0 and 300; meshes without weights keep SIZE_MAX and are drawn
// from their static buffer.
void GlRenderer::Impl::PrepareMorphs(const RenderFrame& _frame) {
    streamVertices.clear();
    streamOffset.assign(_frame.meshes.size(), SIZE_MAX);
    for (size_t i = 0; i < _frame.meshes.size(); ++i) {
        const MeshDraw& d = _frame.meshes[i];
        if (d.morphWeights.empty()) continue;
        d.mesh->data.Morph(d.morphWeights, morphScratch);
        streamOffset[i] = streamVertices.size();
        streamVertices.insert(streamVertices.end(), morphScratch.begin(), morphScratch.end());
    }
    // With nothing morphed the buffer keeps older data, which no batch reads because every offset
    // is SIZE_MAX.
    if (streamVertices.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, streamVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(streamVertices.size() * sizeof(MeshVertex)), streamVertices.data(),
                 GL_STREAM_DRAW);
}

void GlRenderer::Impl::BindBatch(const MeshBatch& _batch, size_t& _base) {
    // firstDraw is an index into the frame's meshes, the same one PrepareMorphs used for
    // streamOffset.
    if (_batch.morphed && streamOffset[_batch.firstDraw] != SIZE_MAX) {
        glBindVertexArray(streamVao);
        _base = streamOffset[_batch.firstDraw];
    } else {
        // MeshBuffers finishes before the bind, so it does not matter that an upload inside it
        // binds other VAOs.
        glBindVertexArray(MeshBuffers(*_batch.mesh).vao);
        _base = 0;
    }
    // Comes after the bind because the pointers are stored in the bound VAO.
    PointInstances(instanceVbo, _batch.firstInstance);
}

// Instances and surfaces go up once per frame and serve both passes; each batch then points at its
// own range.
void GlRenderer::Impl::UploadInstances() {
    const std::vector<MeshInstance>& all = meshBatcher.instances;
    if (all.empty()) return;
    size_t bytes = all.size() * sizeof(MeshInstance);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    // A fresh store each frame (orphaning), so the driver never waits for last frame's draws.
    if (bytes > instanceCapacity) instanceCapacity = std::max(bytes, instanceCapacity * 2);
    // Allocates the whole capacity but fills only the front. Capacity at least doubles when it
    // grows and never shrinks: from 1000 bytes, a need of 1100 gives 2000 and a need of 5000 gives
    // 5000.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instanceCapacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), all.data());
    const std::vector<SurfaceInstance>& looks = meshBatcher.surfaces;
    if (looks.empty()) return;
    bytes = looks.size() * sizeof(SurfaceInstance);
    glBindBuffer(GL_ARRAY_BUFFER, surfaceVbo);
    if (bytes > surfaceCapacity) surfaceCapacity = std::max(bytes, surfaceCapacity * 2);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(surfaceCapacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), looks.data());
}

// Fills the shadow map with depth as seen from the light. PrepareFrame must have run, and the
// caller must have checked that the map exists.
void GlRenderer::Impl::ShadowPass(const RenderFrame& _frame, RenderStats& _stats) {
    int size = ShadowSize(_frame);
    SizeShadowMap(size);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, size, size);
    // glClear obeys the depth mask, so writing has to be on or last frame's depths would remain.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    // Thin parts (leaves, planes) cast from both sides.
    glDisable(GL_CULL_FACE);
    // Pushes stored depths a little away from the light, more on steep slopes, so a lit surface
    // does not shadow itself through rounding.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    shadowProgram.Use();
    _stats.stateChanges += 2;  // framebuffer, program
    Uniform(shadowProgram, "uShadowMatrix", _frame.light.shadowViewProjection);
    for (const MeshBatch& b : meshBatcher.shadowBatches) {
        _stats.stateChanges += 2;  // vertex array, instance range
        // The welded copy holds the rest shape only, so a morphed batch draws its full vertices
        // from the stream, without indices.
        if (b.morphed) {
            size_t base = 0;
            BindBatch(b, base);
            GLsizei vertices = GLsizei(b.mesh->data.vertices.size());
            glDrawArraysInstanced(GL_TRIANGLES, GLint(base), vertices, GLsizei(b.instanceCount));
        } else {
            GpuMesh& m = MeshBuffers(*b.mesh);
            glBindVertexArray(m.shadowVao);
            PointInstances(instanceVbo, b.firstInstance);
            glDrawElementsInstanced(GL_TRIANGLES, m.shadowIndices, GL_UNSIGNED_INT, nullptr, GLsizei(b.instanceCount));
        }
        ++_stats.drawCalls;
        ++_stats.shadowBatches;
        _stats.shadowCasters += int(b.instanceCount);
        _stats.triangles += int(b.mesh->data.TriangleCount() * b.instanceCount);
    }
    // Left on, it would shift the depths of the meshes in the main pass too.
    glDisable(GL_POLYGON_OFFSET_FILL);
}

// Draws every sub-mesh for all instances of the batch. Looks are stored in rows, one row per
// sub-mesh and one entry per instance: with 4 instances, sub-mesh 2 starts at firstSurface + 8.
void GlRenderer::Impl::DrawMeshBatch(const MeshBatch& _b, RenderStats& _stats) {
    size_t base = 0;
    BindBatch(_b, base);
    _stats.stateChanges += 2;  // vertex array, instance range
    const std::vector<SubMesh>& subs = _b.mesh->data.subMeshes;
    GLsizei count = GLsizei(_b.instanceCount);
    // Sub-meshes join only if the material name is the same and the vertices follow on without a
    // gap, because one call draws one unbroken range. With materials A, A, B and 30, 60 and 12
    // vertices in a row, there are two calls, of 90 and 12 vertices.
    for (size_t s = 0; s < subs.size();) {
        // Neighbouring sub-meshes with the same look go in one call.
        size_t e = s + 1;
        while (e < subs.size() && subs[e].material == subs[s].material &&
               subs[e].firstVertex == subs[e - 1].firstVertex + subs[e - 1].vertexCount)
            ++e;
        // A run of one material has one colour per member: the first sub-mesh's row serves it.
        PointSurfaces(surfaceVbo, _b.firstSurface + s * _b.instanceCount);
        ++_stats.stateChanges;  // the material
        size_t vertices = subs[e - 1].firstVertex + subs[e - 1].vertexCount - subs[s].firstVertex;
        // base is 0 for a static mesh and the mesh's place in the stream for a morphed one;
        // firstVertex counts from there.
        glDrawArraysInstanced(GL_TRIANGLES, GLint(base + subs[s].firstVertex), GLsizei(vertices), count);
        ++_stats.drawCalls;
        s = e;
    }
    ++_stats.meshBatches;
    _stats.meshes += int(_b.instanceCount);
    _stats.triangles += int(_b.mesh->data.TriangleCount() * _b.instanceCount);
}

// Draws what the batcher holds, in its order, which blending depends on. The caller has put
// quadProgram in use and set its uniforms, the depth state and GL_BLEND; this sets only the blend
// function, batch by batch.
void GlRenderer::Impl::DrawBatches(RenderStats& _stats) {
    if (batcher.vertices.empty()) return;
    glBindVertexArray(quadVao);
    _stats.stateChanges += 2;  // program, vertex array
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(batcher.vertices.size() * sizeof(QuadVertex)), batcher.vertices.data(),
                 GL_STREAM_DRAW);
    // uTexture reads unit 0, and Texture may bind for an upload; on unit 1 that would push out the
    // shadow map.
    glActiveTexture(GL_TEXTURE0);
    for (const QuadBatch& b : batcher.batches) {
        if (b.blend == QuadBlend::ADDITIVE) {
            // Adds light and keeps the target's alpha: source 0.8 at alpha 0.5 over 0.3 gives 0.7.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        } else {
            // Straight alpha: the same 0.8 at 0.5 over 0.3 gives 0.55. Alpha has its own factors,
            // so coverage adds up instead of being multiplied by itself.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        }
        glBindTexture(GL_TEXTURE_2D, Texture(b.image));
        _stats.stateChanges += 2;  // blend, texture
        glDrawArrays(GL_TRIANGLES, GLint(b.firstVertex), GLsizei(b.vertexCount));
        ++_stats.drawCalls;
        _stats.triangles += int(b.vertexCount / 3);
    }
}

// Draws the whole picture into _target, where 0 is the window. Each section sets the depth, blend
// and cull state it needs, because the one before may have been skipped or have left another.
void GlRenderer::Impl::MainPass(const RenderFrame& _frame, const CanvasDrawList* _ui, GLuint _target,
                                RenderStats& _stats) {
    glBindFramebuffer(GL_FRAMEBUFFER, _target);
    glViewport(0, 0, GLsizei(_frame.viewport.x), GLsizei(_frame.viewport.y));
    // The clear below writes depth only while this is on.
    glDepthMask(GL_TRUE);
    glClearColor(_frame.horizonColor.r, _frame.horizonColor.g, _frame.horizonColor.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // Sky.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    skyProgram.Use();
    Uniform(skyProgram, "uInverseViewProjection", _frame.viewProjection.Inverse());
    Uniform(skyProgram, "uHasCamera", _frame.hasCamera ? 1 : 0);
    Uniform(skyProgram, "uSkyColor", _frame.skyColor);
    Uniform(skyProgram, "uHorizonColor", _frame.horizonColor);
    // The three vertices carry no attributes, so the sky shader has to place them itself. Depth
    // testing is off, so the sky leaves the cleared depth alone and everything later draws over
    // it.
    glBindVertexArray(emptyVao);
    _stats.stateChanges += 2;  // program, vertex array
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++_stats.drawCalls;
    ++_stats.triangles;

    // Without a camera there is no view to draw meshes or world quads with; the sky and the UI
    // still appear.
    if (_frame.hasCamera) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        // Triangles wind clockwise on screen when seen from outside (left-handed view).
        glFrontFace(GL_CW);
        meshProgram.Use();
        // Has to agree with the test in Render and RenderOffscreen, or the shader would sample a
        // map that this frame did not fill.
        bool shadows = _frame.light.shadows && options.shadowMapSize > 0;
        Uniform(meshProgram, "uViewProjection", _frame.viewProjection);
        Uniform(meshProgram, "uShadowMatrix", _frame.light.shadowViewProjection);
        // An offset of one and a half shadow texels in world units. A light box 80 units wide on a
        // 1024 map has texels of 80 / 1024 = 0.078, which makes about 0.117.
        Uniform(meshProgram, "uShadowNormalOffset", _frame.light.shadowTexelWorld * 1.5f);
        Uniform(meshProgram, "uSunDirection", _frame.light.direction);
        Uniform(meshProgram, "uSunColor", Scaled(_frame.light.color, _frame.light.intensity));
        Uniform(meshProgram, "uAmbient", _frame.light.ambient);
        Uniform(meshProgram, "uShadowStrength", std::clamp(_frame.light.shadowStrength, 0.0f, 1.0f));
        Uniform(meshProgram, "uShadows", shadows ? 1 : 0);
        Uniform(meshProgram, "uCameraPosition", _frame.cameraPosition);
        Uniform(meshProgram, "uSkyColor", _frame.skyColor);
        Uniform(meshProgram, "uHorizonColor", _frame.horizonColor);
        glUniform2f(meshProgram.Location("uFog"), _frame.fogStart, _frame.fogEnd);
        // One texel in texture coordinates, from the same ShadowSize the shadow pass used: 1 /
        // 1024 on a 1024 map.
        float texel = options.shadowMapSize > 0 ? 1.0f / float(ShadowSize(_frame)) : 0.0f;
        glUniform2f(meshProgram.Location("uShadowTexel"), texel, texel);
        Uniform(meshProgram, "uShadowMap", 1);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, shadows ? shadowTexture : 0);
        // Back to unit 0, where textures are uploaded and bound from here on.
        glActiveTexture(GL_TEXTURE0);

        _stats.stateChanges += 3;  // framebuffer, program, shadow map
        for (const MeshBatch& b : meshBatcher.opaqueBatches) DrawMeshBatch(b, _stats);
        if (!meshBatcher.transparentBatches.empty()) {
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            // Blended meshes are still tested against the opaque ones but write no depth, so one
            // of them cannot hide another drawn after it.
            glDepthMask(GL_FALSE);
            ++_stats.stateChanges;
            for (const MeshBatch& b : meshBatcher.transparentBatches) DrawMeshBatch(b, _stats);
        }

        // Pictures and particles: blended, depth-tested, never writing depth.
        batcher.Clear();
        batcher.AddWorld(_frame.quads);
        _stats.worldQuads = int(_frame.quads.size());
        if (!batcher.vertices.empty()) {
            // Set again because the transparent meshes, which also switch this on, may not have
            // been drawn.
            glEnable(GL_BLEND);
            glDepthMask(GL_FALSE);
            // A quad can face away from the camera, for instance a sprite that is turned or has a
            // negative scale, and should still show.
            glDisable(GL_CULL_FACE);
            quadProgram.Use();
            Uniform(quadProgram, "uViewProjection", _frame.viewProjection);
            Uniform(quadProgram, "uTexture", 0);
            DrawBatches(_stats);
        }
        glDepthMask(GL_TRUE);
    }

    if (_ui && !_ui->quads.empty()) {
        batcher.Clear();
        batcher.AddCanvas(*_ui);
        _stats.uiQuads = int(_ui->quads.size());
        // The UI lies over the scene whatever depth the scene left, so list order alone decides
        // what is on top.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        quadProgram.Use();
        // Canvas units, origin at the centre, y up, onto the whole viewport.
        Vec2 half = _ui->canvasSize * 0.5f;
        // A canvas without size falls back to one unit per pixel: an 800 x 600 viewport then spans
        // -400 to 400 and -300 to 300.
        if (half.x <= 0 || half.y <= 0) half = _frame.viewport * 0.5f;
        Uniform(quadProgram, "uViewProjection", Matrix4::Orthographic(-half.x, half.x, -half.y, half.y, -1.0f, 1.0f));
        Uniform(quadProgram, "uTexture", 0);
        DrawBatches(_stats);
    }
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

// Makes the offscreen target fit the size and sample count, reusing the present one when both
// match. Returns whether the framebuffers are complete.
bool GlRenderer::Impl::EnsureOffscreen(int _w, int _h, int _samples) {
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // Compared after clamping, so asking for 8 samples where the driver allows 4 does not rebuild
    // the target every frame.
    int samples = std::clamp(_samples, 0, int(maxSamples));
    if (_w == offscreenWidth && _h == offscreenHeight && samples == offscreenSamples && resolveFbo) return true;
    FreeOffscreen();
    offscreenWidth = _w;
    offscreenHeight = _h;
    offscreenSamples = samples;
    glGenFramebuffers(1, &resolveFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
    glGenRenderbuffers(1, &resolveColor);
    glBindRenderbuffer(GL_RENDERBUFFER, resolveColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, _w, _h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColor);
    // Without multisampling the scene is drawn straight into this framebuffer, which then needs
    // depth. Otherwise it only receives resolved colour.
    if (samples == 0) {
        glGenRenderbuffers(1, &resolveDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, resolveDepth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, _w, _h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, resolveDepth);
    }
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (samples > 0) {
        glGenFramebuffers(1, &msFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, msFbo);
        glGenRenderbuffers(1, &msColor);
        glBindRenderbuffer(GL_RENDERBUFFER, msColor);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, _w, _h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor);
        glGenRenderbuffers(1, &msDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, msDepth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, _w, _h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msDepth);
        ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return ok;
}

// The names go back to 0, so a second call deletes nothing, and the reset sizes make
// EnsureOffscreen build anew.
void GlRenderer::Impl::FreeOffscreen() {
    GLuint fbos[] = {msFbo, resolveFbo};
    glDeleteFramebuffers(2, fbos);
    GLuint rbs[] = {msColor, msDepth, resolveColor, resolveDepth};
    glDeleteRenderbuffers(4, rbs);
    msFbo = msColor = msDepth = resolveFbo = resolveColor = resolveDepth = 0;
    offscreenWidth = offscreenHeight = 0;
    offscreenSamples = -1;
}

std::unique_ptr<GlRenderer> GlRenderer::Create(const Options& _options, std::string* _error) {
    std::unique_ptr<GlRenderer> r(new GlRenderer());
    r->impl = std::make_unique<Impl>();
    r->impl->options = _options;
    // 0 turns shadows off altogether; negative sizes count as 0.
    r->impl->options.shadowMapSize = std::clamp(_options.shadowMapSize, 0, 8192);
    if (!r->impl->Init(_error)) return nullptr;
    return r;
}

// Defined here because deleting the Impl needs its full type, which only this source file has.
GlRenderer::~GlRenderer() = default;

// Draws one frame into the window's framebuffer. Stats start from zero each time and describe this
// frame alone.
void GlRenderer::Render(const RenderFrame& _frame, const CanvasDrawList* _ui) {
    Impl& m = *impl;
    ++m.frameNumber;
    stats = {};
    m.PrepareFrame(_frame);
    if (_frame.hasCamera && _frame.light.shadows && m.options.shadowMapSize > 0) m.ShadowPass(_frame, stats);
    m.MainPass(_frame, _ui, 0, stats);
    m.Evict();
}

// Each glGetError call takes one error off, so what is returned here is not reported again. The
// limit of 16 ends the loop when the driver keeps giving errors, as it may without a usable
// context. An empty string means there were none.
std::string GlRenderer::TakeGlErrors() {
    std::string out;
    for (int i = 0; i < 16; ++i) {
        GLenum e = glGetError();
        if (e == GL_NO_ERROR) break;
        const char* name = e == GL_INVALID_ENUM ? "GL_INVALID_ENUM"
                           : e == GL_INVALID_VALUE ? "GL_INVALID_VALUE"
                           : e == GL_INVALID_OPERATION ? "GL_INVALID_OPERATION"
                           : e == GL_INVALID_FRAMEBUFFER_OPERATION ? "GL_INVALID_FRAMEBUFFER_OPERATION"
                           : e == GL_OUT_OF_MEMORY ? "GL_OUT_OF_MEMORY" : "GL error";
        if (!out.empty()) out += ", ";
        out += name;
    }
    return out;
}

// The same steps as Render, but into the offscreen target. The finished colour ends up in
// resolveFbo, where RenderToImage reads it.
bool GlRenderer::RenderOffscreen(const RenderFrame& _frame, const CanvasDrawList* _ui, int _samples) {
    Impl& m = *impl;
    int w = std::max(1, int(_frame.viewport.x)), h = std::max(1, int(_frame.viewport.y));
    if (!m.EnsureOffscreen(w, h, _samples)) return false;
    ++m.frameNumber;
    stats = {};
    m.PrepareFrame(_frame);
    if (_frame.hasCamera && _frame.light.shadows && m.options.shadowMapSize > 0) m.ShadowPass(_frame, stats);
    m.MainPass(_frame, _ui, m.offscreenSamples > 0 ? m.msFbo : m.resolveFbo, stats);
    if (m.offscreenSamples > 0) {
        // Averages the samples into the plain buffer. Source and target rectangles have the same
        // size, as a multisample resolve requires.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m.msFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m.resolveFbo);
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    m.Evict();
    return true;
}

void GlRenderer::Finish() { glFinish(); }

// Sends one tiny frame through the mesh, quad and UI paths, so that a driver that finishes shaders
// at their first draw does it now, and the given pictures are uploaded early. It draws into the
// window's framebuffer and clears it, so a real frame has to follow before anything is shown.
void GlRenderer::WarmUp(const std::vector<std::shared_ptr<const Image>>& _pictures) {
    CachedMesh triangle;
    triangle.uid = 0;  // never a cache's mesh (those count from 1); dropped below
    triangle.data.vertices = {{{0, 0, 0}, {0, 0, -1}}, {{0, 1, 0}, {0, 0, -1}}, {{1, 0, 0}, {0, 0, -1}}};
    // Both cover the same three vertices, but the names differ, so DrawMeshBatch cannot join them.
    triangle.data.subMeshes = {{0, 3, ""}, {0, 3, "named"}};
    triangle.bounds = triangle.data.Bounds();
    RenderFrame f;
    f.viewport = {8, 8};
    f.hasCamera = true;
    f.view = Matrix4::LookAt({0, 0, -5}, {0, 0, 0}, {0, 1, 0});
    f.projection = Matrix4::Perspective(40, 1, 0.3f, 100);
    f.viewProjection = f.projection * f.view;
    f.light.shadowViewProjection = Matrix4::Orthographic(-4, 4, -4, 4, -10, 10) * Matrix4::LookAt({}, f.light.direction, {0, 1, 0});
    f.light.shadowMapSize = 64;  // the driver's variants do not depend on it; the first frame sizes the map
    for (bool transparent : {false, true}) {
        MeshDraw d;
        d.mesh = &triangle;
        // A mesh draw needs one surface per sub-mesh, hence the two pushes below: the first draw
        // starts at surface 0, the second at 2.
        d.firstSurface = f.surfaces.size();
        d.transparent = transparent;
        f.surfaces.push_back({Color{1, 1, 1, transparent ? 0.5f : 1.0f}});
        f.surfaces.push_back({Color{1, 1, 1, transparent ? 0.5f : 1.0f}});
        f.meshes.push_back(d);
    }
    // A weight of 0 leaves the shape alone, but a list that is not empty is enough to send the
    // mesh through PrepareMorphs.
    f.meshes.back().morphWeights = {0.0f};  // the per-frame vertex stream too
    triangle.data.morphTargets = {{"none", std::vector<Vec3>(3)}};
    std::vector<std::shared_ptr<const Image>> pictures = _pictures;
    // The null entry covers quads without a picture. It gets one blend mode and the others two, so
    // 2 pictures make 5 quads.
    pictures.push_back(nullptr);
    for (const auto& picture : pictures) {
        for (QuadBlend blend : {QuadBlend::ALPHA, QuadBlend::ADDITIVE}) {
            WorldQuad q;
            q.corners[0] = {0, 0, 0};
            q.corners[1] = {0.1f, 0, 0};
            q.corners[2] = {0.1f, 0.1f, 0};
            q.corners[3] = {0, 0.1f, 0};
            q.image = picture;
            q.blend = blend;
            f.quads.push_back(q);
            if (!picture) break;
        }
    }
    CanvasDrawList ui;
    ui.canvasSize = {8, 8};
    ui.quads.resize(1);
    Render(f, &ui);
    // Waits until the driver is done, so the cost falls here and not on the first real frame.
    glFinish();
    // The triangle dies with this function, and a later warm-up must not find its old buffers
    // under uid 0.
    if (auto it = impl->meshes.find(0); it != impl->meshes.end()) {
        it->second.Free();
        impl->meshes.erase(it);
    }
}

// Returns an empty Image when the offscreen target could not be made.
Image GlRenderer::RenderToImage(const RenderFrame& _frame, const CanvasDrawList* _ui, int _samples) {
    Impl& m = *impl;
    Image out;
    if (!RenderOffscreen(_frame, _ui, _samples)) return out;
    int w = m.offscreenWidth, h = m.offscreenHeight;
    // Pixels cannot be read from a multisampled framebuffer, so this reads the resolved one.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m.resolveFbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<uint8_t> raw(size_t(w) * size_t(h) * 4);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    out.width = w;
    out.height = h;
    out.rgba.resize(raw.size());
    // GL reads bottom row first; images run top to bottom.
    size_t row = size_t(w) * 4;
    // With 3 rows, output row 0 comes from raw row 2, row 1 from 1 and row 2 from 0.
    for (int y = 0; y < h; ++y) std::memcpy(&out.rgba[size_t(y) * row], &raw[size_t(h - 1 - y) * row], row);
    for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;  // the picture is opaque
    return out;
}

}  // namespace orchard
