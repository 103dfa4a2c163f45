#include "platform/render/GlBackend.h"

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
#include "platform/render/TrailRenderer.h"

namespace engine {
namespace {

// ---------------------------------------------------------------- shaders

// The lit shader is built in variants (see LitKey) so each draw pays only for what it uses: the
// software rasteriser runs every branch of an if, so unused features must not be in the code.
const char* kLitVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
#ifdef INSTANCED
layout(location = 4) in vec4 iM0;
layout(location = 5) in vec4 iM1;
layout(location = 6) in vec4 iM2;
layout(location = 7) in vec4 iM3;
layout(location = 8) in vec4 iColor;
#endif
uniform mat4 uModel;
uniform mat3 uNormalMat;
uniform mat4 uViewProj;
uniform mat4 uShadowVP;
uniform vec4 uUvTransform;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
#ifdef SHADOWS
out vec4 vShadow;
#endif
void main() {
#ifdef INSTANCED
    mat4 inst = mat4(iM0, iM1, iM2, iM3);
    vec4 world = uModel * (inst * vec4(aPos, 1.0));
    vNormal = uNormalMat * (mat3(inst) * aNormal);
    vColor = aColor * iColor;
#else
    vec4 world = uModel * vec4(aPos, 1.0);
    vNormal = uNormalMat * aNormal;
    vColor = aColor;
#endif
    vWorld = world.xyz;
    vUv = aUv * uUvTransform.xy + uUvTransform.zw;
#ifdef SHADOWS
    vShadow = uShadowVP * world;
#endif
    gl_Position = uViewProj * world;
}
)";

const char* kLitFS = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
#ifdef SHADOWS
in vec4 vShadow;
uniform sampler2DShadow uShadowMap;
uniform float uShadowStrength;
uniform vec2 uShadowTexel;
#endif
uniform vec4 uColor;
uniform vec3 uEmission;
uniform sampler2D uTex;
uniform float uCutoff;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uEye;
uniform vec3 uFogParams;
uniform vec3 uFogColor;
out vec4 fragColor;

#ifdef SHADOWS
float Lit(float ndl) {
    vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
    vec2 edge = abs(p.xy * 2.0 - 1.0);
    float reach = max(edge.x, edge.y);
    float bias = mix(0.0025, 0.0006, ndl);
    float z = p.z - bias;
    vec2 t = uShadowTexel * 0.75;
    // Two filtered taps: soft edges at half the cost of four. No mipmaps, so no derivatives.
    float s = textureLod(uShadowMap, vec3(p.xy + vec2(-t.x, t.y), z), 0.0) + textureLod(uShadowMap, vec3(p.xy + vec2(t.x, -t.y), z), 0.0);
    // Fade out towards the edge of the map instead of ending in a line.
    return mix(s * 0.5, 1.0, clamp((reach - 0.8) * 5.0, 0.0, 1.0));
}
#endif

void main() {
    vec4 base = uColor * vColor;
#ifdef TEXTURED
    base *= texture(uTex, vUv);
#endif
#ifdef CUTOUT
    if (base.a < uCutoff) discard;
#endif
#ifdef UNLIT
    vec3 c = base.rgb;
#else
    vec3 n = normalize(vNormal);
#ifndef FOLIAGE
    n = gl_FrontFacing ? n : -n;
#endif
    float ndl = max(dot(n, -uSunDir), 0.0);
    vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
#ifdef SHADOWS
    float lit = mix(1.0 - uShadowStrength, 1.0, Lit(ndl));
#else
    float lit = 1.0;
#endif
    vec3 c = base.rgb * (ambient + uSunColor * (ndl * lit));
#endif
    c += uEmission;
#if defined(FOG_LINEAR)
    float f = clamp(distance(vWorld, uEye) * uFogParams.x + uFogParams.y, 0.0, 1.0);
    c = mix(c, uFogColor, f);
#elif defined(FOG_EXP)
    c = mix(c, uFogColor, 1.0 - exp2(-uFogParams.z * distance(vWorld, uEye)));
#elif defined(FOG_EXP2)
    float k = uFogParams.z * distance(vWorld, uEye);
    c = mix(c, uFogColor, 1.0 - exp2(-k * k));
#endif
    fragColor = vec4(c, base.a);
}
)";

const char* kDepthVS = R"(
layout(location = 0) in vec3 aPos;
#ifdef INSTANCED
layout(location = 4) in vec4 iM0;
layout(location = 5) in vec4 iM1;
layout(location = 6) in vec4 iM2;
layout(location = 7) in vec4 iM3;
#endif
uniform mat4 uModel;
uniform mat4 uViewProj;
void main() {
#ifdef INSTANCED
    gl_Position = uViewProj * (uModel * (mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0)));
#else
    gl_Position = uViewProj * (uModel * vec4(aPos, 1.0));
#endif
}
)";

const char* kDepthFS = R"(
void main() {}
)";

const char* kFxVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec2 vUv;
out vec4 vColor;
void main() {
    vWorld = aPos;
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* kFxFS = R"(
in vec3 vWorld;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
uniform vec4 uColor;
uniform int uSoft;
uniform vec3 uEye;
uniform int uFogMode;
uniform vec3 uFogParams;
uniform vec3 uFogColor;
out vec4 fragColor;
float FogAmount(float d) {
    if (uFogMode == 1) return clamp((d - uFogParams.x) / max(uFogParams.y - uFogParams.x, 1e-4), 0.0, 1.0);
    if (uFogMode == 2) return 1.0 - exp(-uFogParams.z * d);
    if (uFogMode == 3) { float k = uFogParams.z * d; return 1.0 - exp(-k * k); }
    return 0.0;
}
void main() {
    vec4 c = vColor * uColor * texture(uTex, vUv);
    if (uSoft == 1) {
        float r = length(vUv * 2.0 - 1.0);
        c.a *= 1.0 - smoothstep(0.35, 1.0, r);
    }
    if (c.a <= 0.004) discard;
    c.rgb = mix(c.rgb, uFogColor, FogAmount(distance(vWorld, uEye)));
    fragColor = c;
}
)";

const char* kSkyVS = R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFS = R"(
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uEye;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform int uHasSun;
out vec4 fragColor;
void main() {
    vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uEye);
    float up = dir.y;
    vec3 c = up >= 0.0 ? mix(uHorizon, uZenith, pow(up, 0.6)) : mix(uHorizon, uGround, clamp(-up * 4.0, 0.0, 1.0));
    if (uHasSun == 1) {
        float s = max(dot(dir, -uSunDir), 0.0);
        c += uSunColor * (pow(s, 600.0) * 2.5 + pow(s, 12.0) * 0.18);
    }
    fragColor = vec4(c, 1.0);
}
)";

// ---------------------------------------------------------------- helpers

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

std::string FirstLine(const std::string& s) {
    auto end = s.find('\n');
    return s.substr(0, end == std::string::npos ? s.size() : end);
}

GLuint Compile(GLenum type, const std::string& defines, const char* src, const std::string& label, std::string& error) {
    std::string full = "#version 330 core\n" + defines + src;
    const char* text = full.c_str();
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {0};
        glGetShaderInfoLog(s, sizeof log - 1, nullptr, log);
        error = "render: shader '" + label + "' (" + (type == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                ") failed to compile: " + FirstLine(log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

bool Link(Program& p, const char* vs, const char* fs, const std::string& label, const std::string& defines, std::string& error) {
    GLuint v = Compile(GL_VERTEX_SHADER, defines, vs, label, error);
    if (!v) return false;
    GLuint f = Compile(GL_FRAGMENT_SHADER, defines, fs, label, error);
    if (!f) {
        glDeleteShader(v);
        return false;
    }
    p.id = glCreateProgram();
    glAttachShader(p.id, v);
    glAttachShader(p.id, f);
    glLinkProgram(p.id);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {0};
        glGetProgramInfoLog(p.id, sizeof log - 1, nullptr, log);
        error = "render: shader '" + label + "' failed to link: " + FirstLine(log);
        glDeleteProgram(p.id);
        p.id = 0;
        return false;
    }
    return true;
}

std::uint32_t PackColor(Color c) {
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

void MeshAttributes() {
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, color)));
}

void NormalMatrix(const Matrix4x4& m, float out[9]) {
    Matrix4x4 inv = m.inverse();
    // Column-major 3x3 of the inverse transpose: element (r, c) = inv(c, r).
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) out[c * 3 + r] = inv.at(c, r);
}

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
};

std::string Defines(unsigned key) {
    std::string d;
    if (key & kInstanced) d += "#define INSTANCED\n";
    if (key & kShadows) d += "#define SHADOWS\n";
    if (key & kTextured) d += "#define TEXTURED\n";
    if (key & kUnlit) d += "#define UNLIT\n";
    if (key & kCutout) d += "#define CUTOUT\n";
    if (key & kFogLinear) d += "#define FOG_LINEAR\n";
    if (key & kFogExp) d += "#define FOG_EXP\n";
    if (key & kFogExp2) d += "#define FOG_EXP2\n";
    if (key & kFoliage) d += "#define FOLIAGE\n";
    return d;
}

unsigned FogKey() {
    if (!RenderSettings::fog) return 0;
    switch (RenderSettings::fogMode) {
    case FogMode::Linear: return kFogLinear;
    case FogMode::Exponential: return kFogExp;
    case FogMode::ExponentialSquared: return kFogExp2;
    }
    return 0;
}

// Fog parameters as the shaders read them: linear as scale and offset, density pre-scaled for exp2.
void FogParams(float out[3]) {
    float span = RenderSettings::fogEndDistance - RenderSettings::fogStartDistance;
    float scale = span > 1e-4f ? 1.f / span : 1e4f;
    out[0] = scale;
    out[1] = -RenderSettings::fogStartDistance * scale;
    out[2] = RenderSettings::fogDensity * (RenderSettings::fogMode == FogMode::Exponential ? 1.44269504f : 1.20112241f);
}

// Batches up to this many vertices are baked into one buffer instead of drawn as GPU instances:
// software rasterisers pay per instance, and baked batches cost real GPUs nothing either.
constexpr size_t kBakeLimit = 400000;

} // namespace

// ---------------------------------------------------------------- state

struct GlBackend::Impl {
    bool ok = false;
    std::string error;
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
    int fbWidth = 1, fbHeight = 1;
    int drawCalls = 0, drawCallsLast = 0;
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
    Mesh ribbon;

    void Build() {
        if (!Link(depthPlain, kDepthVS, kDepthFS, "depth", "", error) ||
            !Link(depthInstanced, kDepthVS, kDepthFS, "depth", Defines(kInstanced), error) ||
            !Link(fx, kFxVS, kFxFS, "effects", "", error) || !Link(sky, kSkyVS, kSkyFS, "sky", "", error) ||
            !Lit(0) || !Lit(kTextured | kShadows | kFogLinear)) {
            if (error.empty()) error = "render: the lit shader could not be built";
            Debug::LogError(error);
            return;
        }
        glGenVertexArrays(1, &emptyVao);
        glGenTextures(1, &whiteTex);
        glBindTexture(GL_TEXTURE_2D, whiteTex);
        const std::uint32_t white = 0xffffffffu;
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &white);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

        glGenVertexArrays(1, &fxVao);
        glGenBuffers(1, &fxVbo);
        glGenBuffers(1, &fxEbo);
        glBindVertexArray(fxVao);
        glBindBuffer(GL_ARRAY_BUFFER, fxVbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, fxEbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(FxVertex), reinterpret_cast<void*>(offsetof(FxVertex, pos)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(FxVertex), reinterpret_cast<void*>(offsetof(FxVertex, uv)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(FxVertex), reinterpret_cast<void*>(offsetof(FxVertex, color)));
        glBindVertexArray(0);

        glUseProgram(fx.id);
        glUniform1i(fx.Loc("uTex"), 0);
        glUseProgram(0);
        ok = true;
    }

    // The lit variant for `key`, built on first use; null (logged once) if it does not build.
    Program* Lit(unsigned key) {
        auto it = litPrograms.find(key);
        if (it != litPrograms.end()) return &it->second;
        if (failedPrograms.count(key)) return nullptr;
        Program p;
        std::string err;
        if (!Link(p, kLitVS, kLitFS, "lit", Defines(key), err)) {
            Debug::LogError(err);
            failedPrograms[key] = err;
            if (error.empty()) error = err;
            return nullptr;
        }
        glUseProgram(p.id);
        glUniform1i(p.Loc("uTex"), 0);
        glUniform1i(p.Loc("uShadowMap"), 1);
        current = nullptr;
        return &litPrograms.emplace(key, std::move(p)).first->second;
    }

    void Use(Program* p) {
        if (p != current) {
            glUseProgram(p ? p->id : 0);
            current = p;
        }
    }

    // Binds a lit variant with the current camera's shared uniforms.
    Program* BindLit(unsigned key) {
        Program* p = Lit(key);
        if (!p) return nullptr;
        Use(p);
        if (p->cameraEpoch != cameraEpoch) {
            p->cameraEpoch = cameraEpoch;
            glUniformMatrix4fv(p->Loc("uViewProj"), 1, GL_FALSE, cam.viewProj.m);
            glUniformMatrix4fv(p->Loc("uShadowVP"), 1, GL_FALSE, cam.shadowVP.m);
            float texel = 1.f / static_cast<float>(std::max(1, shadowSize));
            glUniform2f(p->Loc("uShadowTexel"), texel, texel);
            glUniform1f(p->Loc("uShadowStrength"), cam.shadowStrength);
            glUniform3f(p->Loc("uSunDir"), cam.sunDir.x, cam.sunDir.y, cam.sunDir.z);
            glUniform3f(p->Loc("uSunColor"), cam.sunColor.r, cam.sunColor.g, cam.sunColor.b);
            float ai = RenderSettings::ambientIntensity;
            Color sa = RenderSettings::ambientSkyColor, ga = RenderSettings::ambientGroundColor;
            glUniform3f(p->Loc("uSkyAmbient"), sa.r * ai, sa.g * ai, sa.b * ai);
            glUniform3f(p->Loc("uGroundAmbient"), ga.r * ai, ga.g * ai, ga.b * ai);
            glUniform3f(p->Loc("uEye"), cam.eye.x, cam.eye.y, cam.eye.z);
            float fog[3];
            FogParams(fog);
            glUniform3fv(p->Loc("uFogParams"), 1, fog);
            Color f = RenderSettings::fogColor;
            glUniform3f(p->Loc("uFogColor"), f.r, f.g, f.b);
        }
        return p;
    }

    static unsigned MaterialKey(const Material& m) {
        unsigned k = 0;
        if (m.mainTexture) k |= kTextured;
        if (m.unlit) k |= kUnlit;
        if (m.alphaCutoff > 0.f) k |= kCutout;
        if (m.foliage) k |= kFoliage;
        return k;
    }

    ~Impl() {
        for (auto& [k, e] : meshes) FreeMesh(e);
        for (auto& [k, e] : textures) glDeleteTextures(1, &e.id);
        for (auto& [k, e] : instances) FreeInstances(e);
        for (auto& [k, t] : targets) FreeTarget(t);
        for (auto& [k, p] : litPrograms) glDeleteProgram(p.id);
        for (Program* p : {&depthPlain, &depthInstanced, &fx, &sky})
            if (p->id) glDeleteProgram(p->id);
        glDeleteVertexArrays(1, &emptyVao);
        glDeleteVertexArrays(1, &fxVao);
        glDeleteBuffers(1, &fxVbo);
        glDeleteBuffers(1, &fxEbo);
        glDeleteTextures(1, &whiteTex);
        if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
        if (shadowTex) glDeleteTextures(1, &shadowTex);
    }

    static void FreeMesh(MeshEntry& e) {
        glDeleteVertexArrays(1, &e.vao);
        glDeleteBuffers(1, &e.vbo);
        glDeleteBuffers(1, &e.ebo);
        e = {};
    }
    static void FreeBatch(Batch& b) {
        glDeleteVertexArrays(1, &b.vao);
        glDeleteBuffers(1, &b.vbo);
        glDeleteBuffers(1, &b.ebo);
        b = {};
    }
    static void FreeInstances(InstanceEntry& e) {
        FreeBatch(e.full);
        FreeBatch(e.lod);
    }
    static void FreeTarget(TargetEntry& t) {
        glDeleteFramebuffers(1, &t.fbo);
        glDeleteRenderbuffers(1, &t.depth);
        t.fbo = t.depth = 0;
    }

    // Drops GPU copies of meshes, textures and instance lists nobody uses any more.
    void Purge() {
        for (auto it = meshes.begin(); it != meshes.end();) {
            if (it->second.mesh.expired()) {
                FreeMesh(it->second);
                it = meshes.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = targets.begin(); it != targets.end();) {
            if (it->second.colour.expired()) {
                FreeTarget(it->second);
                it = targets.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = textures.begin(); it != textures.end();) {
            bool raw = it->second.fingerprint != 0 && !it->second.renderTarget;
            if (raw ? it->second.lastUse + 600 < frame : it->second.texture.expired()) {
                glDeleteTextures(1, &it->second.id);
                it = textures.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = instances.begin(); it != instances.end();) {
            if (!it->second.life->alive) {
                FreeInstances(it->second);
                it = instances.erase(it);
            } else {
                ++it;
            }
        }
    }

    static void Pack(const Mesh& m, const Matrix4x4* place, const Matrix4x4* normalPlace, Color tint, std::vector<MeshVertex>& out) {
        for (size_t i = 0; i < m.vertices.size(); ++i) {
            Vector3 p = place ? place->MultiplyPoint(m.vertices[i]) : m.vertices[i];
            Vector3 n = i < m.normals.size() ? m.normals[i] : Vector3::up();
            if (normalPlace) n = normalPlace->MultiplyVector(n).normalized();
            Vector2 uv = i < m.uv.size() ? m.uv[i] : Vector2{};
            Color c = i < m.colors.size() ? m.colors[i] : Color::white();
            c = {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a};
            out.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}, {uv.x, uv.y}, PackColor(c)});
        }
    }

    // Triangles whose indices are all inside the vertex list, offset by `base`.
    static void GoodIndices(const Mesh& m, std::uint32_t base, std::vector<std::uint32_t>& out) {
        const size_t n = m.vertices.size();
        for (size_t i = 0; i + 2 < m.triangles.size(); i += 3)
            if (m.triangles[i] < n && m.triangles[i + 1] < n && m.triangles[i + 2] < n)
                out.insert(out.end(), {base + m.triangles[i], base + m.triangles[i + 1], base + m.triangles[i + 2]});
    }

    MeshEntry* UseMesh(const MeshPtr& mesh) {
        MeshEntry& e = meshes[mesh.get()];
        bool same = !e.mesh.owner_before(mesh) && !mesh.owner_before(e.mesh) && !e.mesh.expired();
        if (same && e.version == mesh->version && e.vao) return &e;
        if (!e.vao) {
            glGenVertexArrays(1, &e.vao);
            glGenBuffers(1, &e.vbo);
            glGenBuffers(1, &e.ebo);
            glBindVertexArray(e.vao);
            glBindBuffer(GL_ARRAY_BUFFER, e.vbo);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, e.ebo);
            MeshAttributes();
        } else {
            glBindVertexArray(e.vao);
            glBindBuffer(GL_ARRAY_BUFFER, e.vbo);
        }
        e.mesh = mesh;
        e.version = mesh->version;
        scratchVerts.clear();
        scratchIdx.clear();
        Pack(*mesh, nullptr, nullptr, Color::white(), scratchVerts);
        // Indices past the vertex list would read outside the buffer: those triangles are dropped.
        GoodIndices(*mesh, 0, scratchIdx);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratchVerts.size() * sizeof(MeshVertex)), scratchVerts.data(), GL_STATIC_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratchIdx.size() * sizeof(std::uint32_t)), scratchIdx.data(), GL_STATIC_DRAW);
        e.indexCount = static_cast<GLsizei>(scratchIdx.size());
        // Instance batches drawn from the old buffers must rebuild.
        for (auto& [r, inst] : instances)
            for (Batch* b : {&inst.full, &inst.lod})
                if (b->mesh == mesh.get()) b->meshVersion = 0;
        return &e;
    }

    static void Upload(TextureEntry& e, const Texture2D& tex) {
        if (!e.id) glGenTextures(1, &e.id);
        e.version = tex.version;
        glBindTexture(GL_TEXTURE_2D, e.id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tex.width(), tex.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, tex.rgba().data());
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }

    // A new texture at the address of a dead one: forget the old GPU copy and target.
    void Forget(const Texture2D* key, TextureEntry& e) {
        glDeleteTextures(1, &e.id);
        e = {};
        auto t = targets.find(key);
        if (t != targets.end()) {
            FreeTarget(t->second);
            targets.erase(t);
        }
    }

    GLuint UseTexture(const TexturePtr& tex) {
        if (!tex) return whiteTex;
        TextureEntry& e = textures[tex.get()];
        bool same = !e.texture.owner_before(tex) && !tex.owner_before(e.texture) && !e.texture.expired();
        if (!same) Forget(tex.get(), e);
        e.texture = tex;
        if (e.renderTarget) return e.id;
        if (e.id && e.version == tex->version) return e.id;
        Upload(e, *tex);
        return e.id;
    }

    // Identifies a texture known only by reference (interface pictures): its size, version and
    // a sample of its pixels.
    static std::uint64_t Fingerprint(const Texture2D& t) {
        std::uint64_t h = 1469598103934665603ull;
        auto mix = [&](std::uint64_t v) { h = (h ^ v) * 1099511628211ull; };
        mix(static_cast<std::uint64_t>(t.width()));
        mix(static_cast<std::uint64_t>(t.height()));
        mix(t.version);
        const auto& px = t.rgba();
        size_t step = std::max<size_t>(4, (px.size() / 64) & ~size_t(3));
        for (size_t i = 0; i + 3 < px.size(); i += step) {
            std::uint32_t v;
            std::memcpy(&v, &px[i], 4);
            mix(v);
        }
        return h;
    }

    GLuint UseTexture(const Texture2D& tex) {
        auto it = textures.find(&tex);
        if (it != textures.end()) {
            // A live owner at this address is this very texture.
            if (auto owner = it->second.texture.lock()) return UseTexture(owner);
        }
        TextureEntry& e = textures[&tex];
        if (e.renderTarget) Forget(&tex, e);
        std::uint64_t fp = Fingerprint(tex);
        e.lastUse = frame;
        if (e.id && e.fingerprint == fp) return e.id;
        Upload(e, tex);
        e.fingerprint = fp;
        return e.id;
    }

    TargetEntry* UseTarget(const RenderTexture& rt) {
        const TexturePtr& colour = rt.texture();
        TargetEntry& t = targets[colour.get()];
        bool same = !t.colour.owner_before(colour) && !colour.owner_before(t.colour) && !t.colour.expired();
        if (same && t.fbo && t.width == rt.width() && t.height == rt.height()) return &t;
        if (t.fbo) FreeTarget(t);
        TextureEntry& tex = textures[colour.get()];
        if (tex.id) glDeleteTextures(1, &tex.id);
        tex = {};
        tex.texture = colour;
        tex.renderTarget = true;
        glGenTextures(1, &tex.id);
        glBindTexture(GL_TEXTURE_2D, tex.id);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rt.width(), rt.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenFramebuffers(1, &t.fbo);
        glGenRenderbuffers(1, &t.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, rt.width(), rt.height());
        glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex.id, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            Debug::LogError("render: a render texture of " + std::to_string(rt.width()) + "x" + std::to_string(rt.height()) +
                            " could not be created");
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            FreeTarget(t);
            return nullptr;
        }
        t.colour = colour;
        t.width = rt.width();
        t.height = rt.height();
        return &t;
    }

    // The GPU form of one of a renderer's meshes, rebuilt when the instances or the mesh change.
    // Baked batches hold every visible instance's copy of the mesh, tile after tile.
    Batch* UseBatch(const InstancedMeshRenderer& r, bool far) {
        InstanceEntry& e = instances[&r];
        if (!e.life || e.life != r.life()) {
            FreeInstances(e);
            e.life = r.life();
        }
        const MeshPtr& mesh = far ? r.lodMesh : r.mesh;
        Batch& b = far ? e.lod : e.full;
        if (!mesh) return nullptr;
        MeshEntry* m = UseMesh(mesh);
        if (m->indexCount == 0) return nullptr;
        const std::uint64_t layout = r.layoutVersion();
        if (b.vao && b.mesh == mesh.get() && b.meshVersion == mesh->version && b.version == layout) return &b;

        const auto& tiles = r.tiles();
        const int visible = r.visibleCount();
        const bool bake = mesh->vertices.size() * static_cast<size_t>(visible) <= kBakeLimit;
        if (!b.vao || b.baked != bake) {
            FreeBatch(b);
            glGenVertexArrays(1, &b.vao);
            glGenBuffers(1, &b.vbo);
            if (bake) glGenBuffers(1, &b.ebo);
        }
        b.baked = bake;
        b.mesh = mesh.get();
        b.meshVersion = mesh->version;
        b.version = layout;
        glBindVertexArray(b.vao);
        if (bake) {
            scratchVerts.clear();
            scratchIdx.clear();
            b.tileFirst.clear();
            b.tileCount.clear();
            b.tileHalf.clear();
            std::vector<int> order;
            for (const auto& tile : tiles) {
                b.tileFirst.push_back(static_cast<GLsizei>(scratchIdx.size()));
                order.clear();
                for (size_t k = 0; k < tile.instances.size(); k += 2) order.push_back(tile.instances[k]);
                const size_t half = order.size();
                for (size_t k = 1; k < tile.instances.size(); k += 2) order.push_back(tile.instances[k]);
                for (size_t k = 0; k < order.size(); ++k) {
                    if (k == half && far) b.tileHalf.push_back(static_cast<GLsizei>(scratchIdx.size()) - b.tileFirst.back());
                    int i = order[k];
                    const Matrix4x4& place = r.matrices[static_cast<size_t>(i)];
                    Matrix4x4 normalPlace;
                    float nm[9];
                    NormalMatrix(place, nm);
                    for (int c = 0; c < 3; ++c)
                        for (int rr = 0; rr < 3; ++rr) normalPlace.at(rr, c) = nm[c * 3 + rr];
                    Color tint = static_cast<size_t>(i) < r.colors.size() ? r.colors[static_cast<size_t>(i)] : Color::white();
                    auto base = static_cast<std::uint32_t>(scratchVerts.size());
                    Pack(*mesh, &place, &normalPlace, tint, scratchVerts);
                    GoodIndices(*mesh, base, scratchIdx);
                }
                b.tileCount.push_back(static_cast<GLsizei>(scratchIdx.size()) - b.tileFirst.back());
                if (b.tileHalf.size() < b.tileCount.size()) b.tileHalf.push_back(b.tileCount.back());
            }
            glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ebo);
            MeshAttributes();
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratchVerts.size() * sizeof(MeshVertex)), scratchVerts.data(), GL_STATIC_DRAW);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratchIdx.size() * sizeof(std::uint32_t)), scratchIdx.data(), GL_STATIC_DRAW);
            b.indexCount = static_cast<GLsizei>(scratchIdx.size());
            b.instances = 0;
            return &b;
        }
        std::vector<InstanceData> data;
        data.reserve(static_cast<size_t>(visible));
        for (int i = 0; i < r.count(); ++i) {
            if (!r.IsVisible(i)) continue;
            InstanceData id;
            std::memcpy(id.m, r.matrices[static_cast<size_t>(i)].m, sizeof id.m);
            id.color = PackColor(static_cast<size_t>(i) < r.colors.size() ? r.colors[static_cast<size_t>(i)] : Color::white());
            data.push_back(id);
        }
        glBindBuffer(GL_ARRAY_BUFFER, m->vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m->ebo);
        MeshAttributes();
        glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
        for (int c = 0; c < 4; ++c) {
            glEnableVertexAttribArray(static_cast<GLuint>(4 + c));
            glVertexAttribPointer(static_cast<GLuint>(4 + c), 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                                  reinterpret_cast<void*>(static_cast<uintptr_t>(c * 16)));
            glVertexAttribDivisor(static_cast<GLuint>(4 + c), 1);
        }
        glEnableVertexAttribArray(8);
        glVertexAttribPointer(8, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(InstanceData), reinterpret_cast<void*>(offsetof(InstanceData, color)));
        glVertexAttribDivisor(8, 1);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(InstanceData)), data.data(), GL_DYNAMIC_DRAW);
        b.indexCount = m->indexCount;
        b.instances = static_cast<GLsizei>(data.size());
        b.tileFirst.clear();
        b.tileCount.clear();
        return &b;
    }

    // Draws the tiles of `d` that use `b` (near, or far and far-thin), nearest first, runs of
    // neighbouring ranges joined. Far batches hold each tile's even-numbered instances first,
    // so a thinned tile is the first half of its range.
    void DrawTiles(const Batch& b, const InstancedDraw& d, bool far) {
        glBindVertexArray(b.vao);
        if (!b.baked) {
            // GPU instances cannot skip tiles: the whole batch, drawn once.
            if (b.instances > 0) glDrawElementsInstanced(GL_TRIANGLES, b.indexCount, GL_UNSIGNED_INT, nullptr, b.instances);
            ++drawCalls;
            return;
        }
        rangeCounts.clear();
        rangeOffsets.clear();
        GLsizei end = -1;
        for (std::uint32_t t : d.order) {
            if (t >= b.tileFirst.size()) continue;
            std::uint8_t use = d.tiles[t];
            if (far ? (use != InstancedDraw::kFar && use != InstancedDraw::kFarThin) : use != InstancedDraw::kNear) continue;
            GLsizei count = use == InstancedDraw::kFarThin ? b.tileHalf[t] : b.tileCount[t];
            if (count == 0) continue;
            if (b.tileFirst[t] == end && count == b.tileCount[t]) {
                rangeCounts.back() += count;
            } else {
                rangeCounts.push_back(count);
                rangeOffsets.push_back(reinterpret_cast<const void*>(static_cast<uintptr_t>(b.tileFirst[t]) * sizeof(std::uint32_t)));
            }
            end = count == b.tileCount[t] ? b.tileFirst[t] + count : -1;
        }
        if (rangeCounts.empty()) return;
        glMultiDrawElements(GL_TRIANGLES, rangeCounts.data(), GL_UNSIGNED_INT, rangeOffsets.data(), static_cast<GLsizei>(rangeCounts.size()));
        ++drawCalls;
    }

    void EnsureShadowMap(int size) {
        size = std::clamp(size, 256, 4096);
        if (shadowTex && shadowSize == size) return;
        if (!shadowTex) {
            glGenTextures(1, &shadowTex);
            glGenFramebuffers(1, &shadowFbo);
        }
        shadowSize = size;
        glBindTexture(GL_TEXTURE_2D, shadowTex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    void ShadowPass(const RenderQueue& q) {
        EnsureShadowMap(q.shadow.mapSize);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glViewport(0, 0, shadowSize, shadowSize);
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        glDisable(GL_CULL_FACE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 3.f);
        for (Program* p : {&depthPlain, &depthInstanced}) {
            Use(p);
            glUniformMatrix4fv(p->Loc("uViewProj"), 1, GL_FALSE, q.shadow.viewProjection.m);
        }
        Use(&depthPlain);
        for (const auto& d : q.shadowCasters) {
            MeshEntry* m = UseMesh(d.mesh);
            glBindVertexArray(m->vao);
            glUniformMatrix4fv(depthPlain.Loc("uModel"), 1, GL_FALSE, d.model.m);
            glDrawElements(GL_TRIANGLES, m->indexCount, GL_UNSIGNED_INT, nullptr);
            ++drawCalls;
        }
        for (const auto& d : q.instancedCasters) DrawInstanced(d, nullptr);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glBindVertexArray(0);
    }

    void Sky(const Camera& camera, const RenderQueue& q) {
        Use(&sky);
        Matrix4x4 inv = camera.viewProjectionMatrix().inverse();
        glUniformMatrix4fv(sky.Loc("uInvViewProj"), 1, GL_FALSE, inv.m);
        Vector3 eye = camera.transform()->position();
        glUniform3f(sky.Loc("uEye"), eye.x, eye.y, eye.z);
        Color z = RenderSettings::skyZenithColor, h = RenderSettings::skyHorizonColor;
        // Below the horizon the sky meets the fog, so distant ground and sky blend.
        Color g = RenderSettings::fog ? RenderSettings::fogColor : RenderSettings::ambientGroundColor;
        glUniform3f(sky.Loc("uZenith"), z.r, z.g, z.b);
        glUniform3f(sky.Loc("uHorizon"), h.r, h.g, h.b);
        glUniform3f(sky.Loc("uGround"), g.r, g.g, g.b);
        glUniform1i(sky.Loc("uHasSun"), q.sun ? 1 : 0);
        if (q.sun) {
            Vector3 d = q.sun->direction();
            Color c = q.sun->color;
            glUniform3f(sky.Loc("uSunDir"), d.x, d.y, d.z);
            glUniform3f(sky.Loc("uSunColor"), c.r * q.sun->intensity, c.g * q.sun->intensity, c.b * q.sun->intensity);
        }
        // Behind everything already drawn, so only open pixels pay for the sky.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glBindVertexArray(emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++drawCalls;
        glDepthMask(GL_TRUE);
    }

    void SetMaterial(Program& p, const Material& m) {
        glUniform4f(p.Loc("uColor"), m.color.r, m.color.g, m.color.b, m.color.a);
        glUniform3f(p.Loc("uEmission"), m.emission.r, m.emission.g, m.emission.b);
        glUniform1f(p.Loc("uCutoff"), m.alphaCutoff);
        glUniform4f(p.Loc("uUvTransform"), m.mainTextureScale.x, m.mainTextureScale.y, m.mainTextureOffset.x, m.mainTextureOffset.y);
        if (m.mainTexture) {
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, UseTexture(m.mainTexture));
        }
        if (m.doubleSided) glDisable(GL_CULL_FACE);
        else glEnable(GL_CULL_FACE);
    }

    void SetModel(Program& p, const Matrix4x4& model) {
        glUniformMatrix4fv(p.Loc("uModel"), 1, GL_FALSE, model.m);
        float nm[9];
        NormalMatrix(model, nm);
        glUniformMatrix3fv(p.Loc("uNormalMat"), 1, GL_FALSE, nm);
    }

    unsigned DrawKey(const Material& m, bool receiveShadows) const {
        return MaterialKey(m) | cam.fog | (cam.shadows && receiveShadows && !m.unlit ? kShadows : 0u);
    }

    void DrawMesh(const MeshDraw& d) {
        MeshEntry* m = UseMesh(d.mesh);
        if (m->indexCount == 0) return;
        Program* p = BindLit(DrawKey(*d.material, d.receiveShadows));
        if (!p) return;
        SetMaterial(*p, *d.material);
        SetModel(*p, d.model);
        glBindVertexArray(m->vao);
        glDrawElements(GL_TRIANGLES, m->indexCount, GL_UNSIGNED_INT, nullptr);
        ++drawCalls;
    }

    // An instanced renderer's near and far tiles; with no material, into the shadow map. Big
    // GPU-instanced batches cannot skip tiles and draw whole, with the near mesh if any is near.
    void DrawInstanced(const InstancedDraw& d, const Material* mat) {
        bool nearUsed = false, farUsed = false;
        for (auto u : d.tiles) {
            nearUsed |= u == InstancedDraw::kNear;
            farUsed |= u == InstancedDraw::kFar || u == InstancedDraw::kFarThin;
        }
        const InstancedMeshRenderer& r = *d.renderer;
        for (int pass = 0; pass < 2; ++pass) {
            bool far = pass == 1;
            if (!(far ? farUsed : nearUsed)) continue;
            Batch* b = UseBatch(r, far);
            if (!b) continue;
            if (!b->baked && far && nearUsed) continue;
            Program* p;
            if (mat) {
                p = BindLit(DrawKey(*mat, d.receiveShadows && !far) | (b->baked ? 0u : kInstanced));
                if (!p) continue;
                SetMaterial(*p, *mat);
                SetModel(*p, d.model);
            } else {
                p = b->baked ? &depthPlain : &depthInstanced;
                Use(p);
                glUniformMatrix4fv(p->Loc("uModel"), 1, GL_FALSE, d.model.m);
            }
            DrawTiles(*b, d, far);
        }
    }

    void LitPass(const Camera& camera, const RenderQueue& q, bool shadows, bool drawSky) {
        ++cameraEpoch;
        cam.viewProj = camera.viewProjectionMatrix();
        cam.shadowVP = q.shadow.viewProjection;
        cam.eye = camera.transform()->position();
        cam.shadows = shadows;
        cam.fog = camera.allowFog ? FogKey() : 0u;
        cam.sunDir = q.sun ? q.sun->direction() : Vector3{0, -1, 0};
        float si = q.sun ? q.sun->intensity : 0.f;
        Color sc = q.sun ? q.sun->color : Color::black();
        cam.sunColor = {sc.r * si, sc.g * si, sc.b * si, 1};
        cam.shadowStrength = q.sun ? Mathf::Clamp01(q.sun->shadowStrength) : 0.f;
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, shadows ? shadowTex : 0);
        glActiveTexture(GL_TEXTURE0);

        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_LEQUAL);
        for (const auto& d : q.opaque)
            if (!d.material->transparent) DrawMesh(d);

        for (const auto& d : q.instanced) DrawInstanced(d, d.renderer->material.get());
        if (drawSky) Sky(camera, q);

        if (!q.transparent.empty()) {
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            for (const auto& d : q.transparent) DrawMesh(d);
            glDepthMask(GL_TRUE);
            glDisable(GL_BLEND);
        }
        glBindVertexArray(0);
    }

    void FxDraw(GLuint texture, Color tint, bool soft, bool additive) {
        if (fxIdx.empty()) return;
        glBindVertexArray(fxVao);
        glBindBuffer(GL_ARRAY_BUFFER, fxVbo);
        size_t vb = fxVerts.size() * sizeof(FxVertex), ib = fxIdx.size() * sizeof(std::uint32_t);
        if (vb > fxVboSize) {
            fxVboSize = std::max(vb, fxVboSize * 2);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(fxVboSize), nullptr, GL_STREAM_DRAW);
        }
        if (ib > fxEboSize) {
            fxEboSize = std::max(ib, fxEboSize * 2);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(fxEboSize), nullptr, GL_STREAM_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vb), fxVerts.data());
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ib), fxIdx.data());
        glUniform1i(fx.Loc("uSoft"), soft ? 1 : 0);
        glUniform4f(fx.Loc("uColor"), tint.r, tint.g, tint.b, tint.a);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        if (additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(fxIdx.size()), GL_UNSIGNED_INT, nullptr);
        ++drawCalls;
        fxVerts.clear();
        fxIdx.clear();
    }

    void AppendRibbon(const Mesh& m) {
        auto base = static_cast<std::uint32_t>(fxVerts.size());
        for (size_t i = 0; i < m.vertices.size(); ++i)
            fxVerts.push_back({{m.vertices[i].x, m.vertices[i].y, m.vertices[i].z}, {m.uv[i].x, m.uv[i].y}, PackColor(m.colors[i])});
        for (auto t : m.triangles) fxIdx.push_back(base + t);
    }

    void EffectsPass(const Camera& camera, const RenderQueue& q) {
        if (q.trails.empty() && q.lines.empty() && q.particles.empty()) return;
        Use(&fx);
        glUniformMatrix4fv(fx.Loc("uViewProj"), 1, GL_FALSE, camera.viewProjectionMatrix().m);
        Vector3 eye = camera.transform()->position();
        glUniform3f(fx.Loc("uEye"), eye.x, eye.y, eye.z);
        int fogMode = 0;
        switch (camera.allowFog ? FogKey() : 0u) {
        case kFogLinear: fogMode = 1; break;
        case kFogExp: fogMode = 2; break;
        case kFogExp2: fogMode = 3; break;
        default: break;
        }
        glUniform1i(fx.Loc("uFogMode"), fogMode);
        glUniform3f(fx.Loc("uFogParams"), RenderSettings::fogStartDistance, RenderSettings::fogEndDistance, RenderSettings::fogDensity);
        Color f = RenderSettings::fogColor;
        glUniform3f(fx.Loc("uFogColor"), f.r, f.g, f.b);
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        // Ribbons sit on surfaces (tracks on the ground): pull them towards the eye a little.
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-1.f, -2.f);
        for (const TrailRenderer* t : q.trails) {
            BuildRibbon(t->RibbonPoints(), eye, t->alignment, t->smoothing, ribbon);
            AppendRibbon(ribbon);
            const Material* m = t->material.get();
            FxDraw(m ? UseTexture(m->mainTexture) : whiteTex, m ? m->color : Color::white(), false, false);
        }
        for (const LineRenderer* l : q.lines) {
            BuildRibbon(l->RibbonPoints(), eye, l->alignment, 0, ribbon);
            AppendRibbon(ribbon);
            const Material* m = l->material.get();
            FxDraw(m ? UseTexture(m->mainTexture) : whiteTex, m ? m->color : Color::white(), false, false);
        }
        glDisable(GL_POLYGON_OFFSET_FILL);

        Transform* ct = camera.transform();
        Vector3 right = ct->right(), up = ct->up(), fwd = ct->forward();
        struct Sorted {
            float depth;
            const Particle* p;
        };
        std::vector<Sorted> order;
        for (const ParticleSystem* s : q.particles) {
            order.clear();
            for (const Particle& p : s->particles()) order.push_back({Vector3::Dot(p.position - eye, fwd), &p});
            if (!s->additive)
                std::sort(order.begin(), order.end(), [](const Sorted& a, const Sorted& b) { return a.depth > b.depth; });
            for (const Sorted& o : order) {
                const Particle& p = *o.p;
                float t = Mathf::Clamp01(p.age / p.lifetime);
                Color c = Color::Lerp(p.color, s->endColor, t);
                float half = p.size * Mathf::LerpUnclamped(1.f, s->endSizeMultiplier, t) * 0.5f;
                Vector3 r = right * half, u = up * half;
                auto base = static_cast<std::uint32_t>(fxVerts.size());
                std::uint32_t pc = PackColor(c);
                Vector3 corners[4] = {p.position - r - u, p.position + r - u, p.position + r + u, p.position - r + u};
                const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
                for (int k = 0; k < 4; ++k) fxVerts.push_back({{corners[k].x, corners[k].y, corners[k].z}, {uv[k][0], uv[k][1]}, pc});
                fxIdx.insert(fxIdx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
            }
            FxDraw(whiteTex, Color::white(), true, s->additive);
        }
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glBindVertexArray(0);
    }
};

// ---------------------------------------------------------------- backend

GlBackend::GlBackend() : impl_(std::make_unique<Impl>()) { impl_->Build(); }
GlBackend::~GlBackend() = default;

bool GlBackend::ok() const { return impl_->ok; }
const std::string& GlBackend::error() const { return impl_->error; }
int GlBackend::drawCallsLastFrame() const { return impl_->drawCallsLast; }

void GlBackend::SetFramebufferSize(int width, int height) {
    impl_->fbWidth = std::max(1, width);
    impl_->fbHeight = std::max(1, height);
}

void GlBackend::BeginFrame(World&) {
    Impl& s = *impl_;
    s.drawCalls = 0;
    if (!s.ok) return;
    s.current = nullptr; // others (the interface) may have changed the program
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, s.fbWidth, s.fbHeight);
    glClearColor(0, 0, 0, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
}

void GlBackend::RenderCamera(World&, const Camera& cam, const RenderQueue& q) {
    Impl& s = *impl_;
    if (!s.ok) return;
    bool shadows = q.shadow.enabled && (!q.shadowCasters.empty() || !q.instancedCasters.empty());
    if (shadows) s.ShadowPass(q);

    int tw = s.fbWidth, th = s.fbHeight;
    if (cam.targetTexture) {
        Impl::TargetEntry* t = s.UseTarget(*cam.targetTexture);
        if (!t) return;
        glBindFramebuffer(GL_FRAMEBUFFER, t->fbo);
        tw = t->width;
        th = t->height;
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    int x = static_cast<int>(cam.rect.x * static_cast<float>(tw)), y = static_cast<int>(cam.rect.y * static_cast<float>(th));
    int w = std::max(1, static_cast<int>(cam.rect.width * static_cast<float>(tw) + 0.5f));
    int h = std::max(1, static_cast<int>(cam.rect.height * static_cast<float>(th) + 0.5f));
    glViewport(x, y, w, h);
    glScissor(x, y, w, h);
    glEnable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    switch (cam.clearFlags) {
    case CameraClearFlags::Skybox: glClear(GL_DEPTH_BUFFER_BIT); break;
    case CameraClearFlags::SolidColor: {
        Color c = cam.backgroundColor;
        glClearColor(c.r, c.g, c.b, c.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
    }
    case CameraClearFlags::Depth: glClear(GL_DEPTH_BUFFER_BIT); break;
    case CameraClearFlags::Nothing: break;
    }
    s.LitPass(cam, q, shadows, cam.clearFlags == CameraClearFlags::Skybox);
    s.EffectsPass(cam, q);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, s.fbWidth, s.fbHeight);
}

void GlBackend::EndFrame(World&) {
    Impl& s = *impl_;
    s.drawCallsLast = s.drawCalls;
    if (++s.frame % 300 == 0) s.Purge();
    // Leave the state ImGui and SDL expect.
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    s.Use(nullptr);
    glBindVertexArray(0);
}

std::uintptr_t GlBackend::TextureHandle(const TexturePtr& texture) {
    if (!impl_->ok || !texture) return 0;
    return static_cast<std::uintptr_t>(impl_->UseTexture(texture));
}

std::uintptr_t GlBackend::TextureHandle(const Texture2D& texture) {
    if (!impl_->ok) return 0;
    return static_cast<std::uintptr_t>(impl_->UseTexture(texture));
}

bool GlBackend::ReadBackBuffer(int& width, int& height, std::vector<std::uint8_t>& rgba) {
    width = impl_->fbWidth;
    height = impl_->fbHeight;
    rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return glGetError() == GL_NO_ERROR;
}

} // namespace engine
