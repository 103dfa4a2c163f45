#pragma once
// Internal to platform/render: the OpenGL backend's programs, vertex layouts and Impl. Its code
// lives by concern: programs and materials (GlPrograms.cpp), meshes, textures and targets on the
// GPU (GlResources.cpp), instanced batches (GlBatches.cpp), the shadow, sky and lit passes
// (GlPasses.cpp) and effects (GlEffects.cpp).
#include <GL/glew.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "platform/engine/Debug.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/render/Camera.h"
#include "platform/render/InstancedMeshRenderer.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Ribbon.h"
#include "platform/render/GlBackend.h"
#include "platform/render/TrailRenderer.h"
#include "platform/render/detail/GlShaders.h"

namespace engine {
namespace gl {

struct Program {
    GLuint id = 0;
    std::uint64_t cameraEpoch = 0; // per-camera uniforms are current for this pass
    std::unordered_map<std::string, GLint> locations;
    GLint Loc(const char* name) {
        auto it = locations.find(name);
        if (it != locations.end()) return it->second;
        GLint l = glGetUniformLocation(id, name);
        locations.emplace(name, l);
        return l;
    }
};

inline std::uint32_t PackColor(Color c) {
    auto b = [](float v) { return static_cast<std::uint32_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
    return b(c.r) | (b(c.g) << 8) | (b(c.b) << 16) | (b(c.a) << 24);
}

struct MeshVertex {
    float pos[3];
    float normal[3];
    float uv[2];
    std::uint32_t color;
};
static_assert(sizeof(MeshVertex) == 36);

struct InstanceData {
    float m[16];
    std::uint32_t color;
};
static_assert(sizeof(InstanceData) == 68);

struct FxVertex {
    float pos[3];
    float uv[2];
    std::uint32_t color;
};
static_assert(sizeof(FxVertex) == 24);

// Which lit shader variant a draw needs.
enum LitFeature : unsigned {
    kInstanced = 1u << 0,
    kShadows = 1u << 1,
    kTextured = 1u << 2,
    kUnlit = 1u << 3,
    kCutout = 1u << 4,
    kFogLinear = 1u << 5,
    kFogExp = 1u << 6,
    kFogExp2 = 1u << 7,
    kFoliage = 1u << 8,
    kTwoSided = 1u << 9, // software rasteriser only: light the back of double-sided faces too
};

// Batches up to this many vertices are baked into one buffer instead of drawn as GPU instances:
// software rasterisers pay per instance, and baked batches cost real GPUs nothing either.
constexpr size_t kBakeLimit = 400000;

// On a software rasteriser, lit draws handed to its threads at a time (see FeedRasteriser).
constexpr int kDrawsPerFlush = 32;

std::string FirstLine(const std::string& s);
GLuint Compile(GLenum type, const std::string& defines, const char* src, const std::string& label, std::string& error);
bool Link(Program& p, const char* vs, const char* fs, const std::string& label, const std::string& defines, std::string& error);
void MeshAttributes();
void NormalMatrix(const Matrix4x4& m, float out[9]);
std::string Defines(unsigned key);
unsigned FogKey();
// Fog parameters as the shaders read them: linear as scale and offset, density pre-scaled for exp2.
void FogParams(float out[3]);

} // namespace gl

// The programs, layouts and helpers above are the OpenGL files' own vocabulary.
using namespace gl;

struct GlBackend::Impl {
    bool ok = false;
    std::string error;
    bool software = false; // the renderer is a software rasteriser: every shaded pixel costs processor time
    std::unordered_map<unsigned, Program> litPrograms;
    std::unordered_map<unsigned, std::string> failedPrograms;
    Program depthPlain, depthInstanced, fx, sky;
    Program* current = nullptr;
    std::uint64_t cameraEpoch = 0;
    GLuint emptyVao = 0;
    GLuint whiteTex = 0;
    GLuint fxVao = 0, fxVbo = 0, fxEbo = 0;
    size_t fxVboSize = 0, fxEboSize = 0;
    GLuint shadowFbo = 0, shadowTex = 0;
    int shadowSize = 0;
    // The camera the shadow map was last drawn for, when, and the view it was drawn with.
    const Camera* shadowCamera = nullptr;
    std::uint64_t shadowFrame = 0;
    Matrix4x4 shadowDrawnVP;
    // A piece's box seen along the light: its centre in the light's x and y and its three edges
    // (halved), whose sum spans the outline.
    struct LightShape {
        float centre[2] = {0, 0};
        float edge[3][2] = {{0, 0}, {0, 0}, {0, 0}};
        float Reach(float nx, float ny) const; // half the outline's width along (nx, ny)
    };
    // The outlines of the casters in the map (software rasteriser), when all are known.
    std::vector<LightShape> shadowCasterShapes;
    bool shadowCastersKnown = false;
    int fbWidth = 1, fbHeight = 1;
    int drawCalls = 0, drawCallsLast = 0;
    int drawsSinceFlush = 0;
    std::uint64_t frame = 0;

    // What every lit draw of the current camera shares.
    struct CameraState {
        Matrix4x4 viewProj, shadowVP;
        Vector3 eye, sunDir{0, -1, 0};
        Color sunColor = Color::black();
        float shadowStrength = 0;
        bool shadows = false;
        unsigned fog = 0;
    } cam;

    struct MeshEntry {
        std::weak_ptr<Mesh> mesh;
        std::uint64_t version = 0;
        GLuint vao = 0, vbo = 0, ebo = 0;
        GLsizei indexCount = 0;
        // On a software rasteriser every mesh knows its bounds, and one much larger than the shadow
        // map is kept in pieces, so what lies outside the map skips the shadow sampling (each pixel
        // costs processor time).
        struct Piece {
            GLsizei first = 0, count = 0;
            Vector3 centre;
            Vector3 extent; // half size of its box in the mesh's own space
        };
        std::vector<Piece> pieces;
    };
    std::unordered_map<const Mesh*, MeshEntry> meshes;

    struct TextureEntry {
        std::weak_ptr<Texture2D> texture;
        std::uint64_t version = 0;
        GLuint id = 0;
        bool renderTarget = false;
        std::uint64_t fingerprint = 0; // for textures known only by reference
        std::uint64_t lastUse = 0;
    };
    std::unordered_map<const Texture2D*, TextureEntry> textures;

    // One mesh of an instanced renderer on the GPU: baked into one buffer, or as instances.
    struct Batch {
        const Mesh* mesh = nullptr;
        std::uint64_t meshVersion = 0, version = 0;
        bool baked = false;
        GLuint vao = 0, vbo = 0, ebo = 0;
        GLsizei indexCount = 0, instances = 0;
        std::vector<GLsizei> tileFirst, tileCount, tileHalf; // baked: each tile's index range
    };

    struct InstanceEntry {
        std::shared_ptr<detail::Life> life;
        Batch full, lod;
    };
    std::unordered_map<const InstancedMeshRenderer*, InstanceEntry> instances;

    struct TargetEntry {
        std::weak_ptr<Texture2D> colour;
        GLuint fbo = 0, depth = 0;
        int width = 0, height = 0;
    };
    std::unordered_map<const Texture2D*, TargetEntry> targets;
    std::vector<FxVertex> fxVerts;
    std::vector<std::uint32_t> fxIdx;
    std::vector<MeshVertex> scratchVerts;
    std::vector<GLsizei> rangeCounts;
    std::vector<const void*> rangeOffsets;
    std::vector<std::uint32_t> scratchIdx;
    std::vector<char> scratchReach; // per piece of the mesh being drawn: inside the shadow map
    Mesh ribbon;
    void Build();

    // The lit variant for `key`, built on first use; null (logged once) if it does not build.
    Program* Lit(unsigned key);
    void Use(Program* p);

    // Binds a lit variant with the current camera's shared uniforms.
    Program* BindLit(unsigned key);
    // The same with a draw's material and placement set.
    Program* BindLit(unsigned key, const Material& m, const Matrix4x4& model);
    static unsigned MaterialKey(const Material& m);
    ~Impl();
    static void FreeMesh(MeshEntry& e);
    static void FreeBatch(Batch& b);
    static void FreeInstances(InstanceEntry& e);
    static void FreeTarget(TargetEntry& t);

    // Drops GPU copies of meshes, textures and instance lists nobody uses any more.
    void Purge();
    static void Pack(const Mesh& m, const Matrix4x4* place, const Matrix4x4* normalPlace, Color tint, std::vector<MeshVertex>& out);

    // Triangles whose indices are all inside the vertex list, offset by `base`.
    static void GoodIndices(const Mesh& m, std::uint32_t base, std::vector<std::uint32_t>& out);
    static void SplitLarge(const Mesh& m, std::vector<std::uint32_t>& idx, std::vector<MeshEntry::Piece>& out);
    struct LightView {
        LightView(const Matrix4x4& vp, const Matrix4x4& model);
        LightShape Of(const MeshEntry::Piece& piece) const;
        float rows[2][4];
    };
    bool ReachesShadowMap(const LightView& light, const MeshEntry::Piece& piece) const;
    MeshEntry* UseMesh(const MeshPtr& mesh);
    static void Upload(TextureEntry& e, const Texture2D& tex);

    // A new texture at the address of a dead one: forget the old GPU copy and target.
    void Forget(const Texture2D* key, TextureEntry& e);
    GLuint UseTexture(const TexturePtr& tex);

    // Identifies a texture known only by reference (interface pictures): its size, version and
    // a sample of its pixels.
    static std::uint64_t Fingerprint(const Texture2D& t);
    GLuint UseTexture(const Texture2D& tex);
    TargetEntry* UseTarget(const RenderTexture& rt);

    // The GPU form of one of a renderer's meshes, rebuilt when the instances or the mesh change.
    // Baked batches hold every visible instance's copy of the mesh, tile after tile.
    Batch* UseBatch(const InstancedMeshRenderer& r, bool far);

    // Draws the tiles of `d` that use `b` (near, or far and far-thin), nearest first, runs of
    // neighbouring ranges joined. Far batches hold each tile's even-numbered instances first,
    // so a thinned tile is the first half of its range.
    // Only the tiles whose `shadowed` flag is `wanted`, when given.
    void DrawTiles(const Batch& b, const InstancedDraw& d, bool far, const std::vector<char>* shadowed = nullptr, bool wanted = true);
    void EnsureShadowMap(int size);
    void ShadowPass(const RenderQueue& q);
    void Sky(const Camera& camera, const RenderQueue& q);
    void FeedRasteriser(bool groupEnd);
    void SetMaterial(Program& p, const Material& m);
    void SetModel(Program& p, const Matrix4x4& model);
    unsigned DrawKey(const Material& m, bool receiveShadows) const;
    void DrawMesh(const MeshDraw& d);

    // An instanced renderer's near and far tiles; with no material, into the shadow map. Big
    // GPU-instanced batches cannot skip tiles and draw whole, with the near mesh if any is near.
    void DrawInstanced(const InstancedDraw& d, const Material* mat);
    void LitPass(const Camera& camera, const RenderQueue& q, bool shadows, bool drawSky);
    void FxDraw(GLuint texture, Color tint, bool soft, bool additive);
    void AppendRibbon(const Mesh& m);
    void EffectsPass(const Camera& camera, const RenderQueue& q);
};

} // namespace engine
