// Shader programs: compiled and linked on first use per lit variant, with the material and model uniforms they read.
#include "platform/render/detail/GlImpl.h"

namespace engine {

namespace gl {

// Driver logs can run to many lines; only the part before the first newline goes into an error
// message. Text without a newline comes back whole.
std::string FirstLine(const std::string& s) {
    auto end = s.find('\n');
    return s.substr(0, end == std::string::npos ? s.size() : end);
}

// Returns a shader the caller must delete, or 0 with `error` overwritten. On success `error` is
// left as it was.
GLuint Compile(GLenum type, const std::string& defines, const char* src, const std::string& label, std::string& error) {
    // GLSL wants #version ahead of everything but comments and blanks, so the defines are spliced
    // in after it and before the source they switch.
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

// Both stages get the same defines, so what the vertex shader hands on matches what the fragment
// shader reads. On success the program is owned through p.id; on failure `error` tells which stage
// or step stopped it.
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
    // Deleting an attached shader only marks it; the driver frees it together with the program, so
    // p.id is all that has to be kept.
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

// Writes into whichever vertex array is bound and reads from whichever buffer is bound to
// GL_ARRAY_BUFFER, so both must be bound first. The locations 0 to 3 have to agree with the
// shaders' inputs.
void MeshAttributes() {
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
    glEnableVertexAttribArray(3);
    // Normalised: a colour byte of 255 reaches the shader as 1.0, not as 255.
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, color)));
}

// The inverse transpose keeps normals perpendicular under uneven scale. A scale of 2 along x gives
// out[0] = 0.5 and out[4] = out[8] = 1, so a normal (1, 1, 0) becomes (0.5, 1, 0). Lengths are not
// restored here.
void NormalMatrix(const Matrix4x4& m, float out[9]) {
    Matrix4x4 inv = m.inverse();
    // Column-major 3x3 of the inverse transpose: element (r, c) = inv(c, r).
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) out[c * 3 + r] = inv.at(c, r);
}

// Key 0 gives an empty string, the plain variant. kTextured | kShadows gives the SHADOWS line and
// then the TEXTURED line. A new key bit needs its line here, or two keys would build the same
// program.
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
    if (key & kTwoSided) d += "#define TWO_SIDED\n";
    return d;
}

// Sets at most one fog bit, and none when fog is off or the mode is not one of the three.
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
    // With fog from 20 to 120 the scale is 0.01 and the offset -0.2, so a distance of 70 gives 0.7
    // - 0.2 = 0.5. An end at or before the start would divide by zero or flip the sign; the fixed
    // 1e4 makes a steep step instead.
    float span = RenderSettings::fogEndDistance - RenderSettings::fogStartDistance;
    float scale = span > 1e-4f ? 1.f / span : 1e4f;
    out[0] = scale;
    out[1] = -RenderSettings::fogStartDistance * scale;
    // 1.44269504 is 1 / ln 2, which turns a natural exponent into a power of two. 1.20112241 is
    // its square root, because the squared mode squares the density along with the distance.
    out[2] = RenderSettings::fogDensity * (RenderSettings::fogMode == FogMode::Exponential ? 1.44269504f : 1.20112241f);
}

} // namespace gl

// Needs a current GL context. `ok` is set at the very end, so a failed link returns without
// setting it, with the reason in `error`.
void GlBackend::Impl::Build() {
    // A software rasteriser shades every pixel on the processor: the per-vertex lit shader there.
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // glGetString may return null, and a std::string must not be built from a null pointer.
    const std::string name = renderer ? renderer : "";
    // Must be settled before the first call to Lit, which picks its shader pair by this flag.
    // Splitting meshes into pieces and the early flushes depend on it too.
    software = name.find("llvmpipe") != std::string::npos || name.find("softpipe") != std::string::npos;
    // The chain stops at the first failure. Two lit variants are built right away, so a broken lit
    // shader shows up here and not at the first draw; both stay cached for later draws.
    if (!Link(depthPlain, kDepthVS, kDepthFS, "depth", "", error) ||
        !Link(depthInstanced, kDepthVS, kDepthFS, "depth", Defines(kInstanced), error) ||
        !Link(fx, kFxVS, kFxFS, "effects", "", error) || !Link(sky, kSkyVS, kSkyFS, "sky", "", error) ||
        !Lit(0) || !Lit(kTextured | kShadows | kFogLinear)) {
        if (error.empty()) error = "render: the lit shader could not be built";
        Debug::LogError(error);
        return;
    }
    // The core profile refuses to draw without a bound vertex array, even when the shader reads no
    // attributes, as with the sky's single triangle.
    glGenVertexArrays(1, &emptyVao);
    glGenTextures(1, &whiteTex);
    glBindTexture(GL_TEXTURE_2D, whiteTex);
    const std::uint32_t white = 0xffffffffu;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &white);
    // The default minifying filter expects mipmaps; with the one level given here the texture
    // would be incomplete and not sample as white.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glGenVertexArrays(1, &fxVao);
    glGenBuffers(1, &fxVbo);
    glGenBuffers(1, &fxEbo);
    // The vertex array has to be bound first: it records the element buffer binding and the
    // attribute pointers that follow.
    glBindVertexArray(fxVao);
    glBindBuffer(GL_ARRAY_BUFFER, fxVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, fxEbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(FxVertex), reinterpret_cast<void*>(offsetof(FxVertex, pos)));
    // Location 1, the normal in MeshAttributes, stays disabled: effect vertices feed position, uv
    // and colour alone.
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
Program* GlBackend::Impl::Lit(unsigned key) {
    auto it = litPrograms.find(key);
    if (it != litPrograms.end()) return &it->second;
    // A variant that failed once is not compiled again, so a broken key costs one compile and one
    // log line rather than one per draw.
    if (failedPrograms.count(key)) return nullptr;
    Program p;
    std::string err;
    if (!Link(p, software ? kVertexLitVS : kLitVS, software ? kVertexLitFS : kLitFS, "lit", Defines(key), err)) {
        Debug::LogError(err);
        failedPrograms[key] = err;
        if (error.empty()) error = err;
        return nullptr;
    }
    glUseProgram(p.id);
    // Sampler units are stored in the program, so setting them once is enough: unit 0 for the
    // material's texture, unit 1 for the shadow map that LitPass binds there.
    glUniform1i(p.Loc("uTex"), 0);
    glUniform1i(p.Loc("uShadowMap"), 1);
    // The glUseProgram above went round Use, so the remembered program no longer matches the bound
    // one. Clearing it makes the next Use bind for real.
    current = nullptr;
    return &litPrograms.emplace(key, std::move(p)).first->second;
}

// Skips the GL call when `p` is already bound. This holds only while code that calls glUseProgram
// directly also brings `current` back in line. Null unbinds.
void GlBackend::Impl::Use(Program* p) {
    if (p != current) {
        glUseProgram(p ? p->id : 0);
        current = p;
    }
}

// Binds a lit variant with the current camera's shared uniforms.
Program* GlBackend::Impl::BindLit(unsigned key) {
    Program* p = Lit(key);
    if (!p) return nullptr;
    Use(p);
    // Uniforms persist in a program, so the camera's values are uploaded once per program and
    // epoch: 300 draws with one key send them once. LitPass raises the epoch for each pass; a
    // change to `cam` or the fog and ambient settings in mid-pass misses programs already bound in
    // it.
    if (p->cameraEpoch != cameraEpoch) {
        p->cameraEpoch = cameraEpoch;
        glUniformMatrix4fv(p->Loc("uViewProj"), 1, GL_FALSE, cam.viewProj.m);
        glUniformMatrix4fv(p->Loc("uShadowVP"), 1, GL_FALSE, cam.shadowVP.m);
        // The size of one shadow map texel in texture coordinates, 1/2048 for a map of 2048. The
        // max guards against a size of 0, before a map exists.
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

Program* GlBackend::Impl::BindLit(unsigned key, const Material& m, const Matrix4x4& model) {
    Program* p = BindLit(key);
    if (!p) return nullptr;
    // glUniform calls write to the program in use, so these two may only follow a successful
    // BindLit.
    SetMaterial(*p, m);
    SetModel(*p, model);
    return p;
}

// Takes only what the material itself decides; DrawKey adds what depends on the camera and the
// draw.
unsigned GlBackend::Impl::MaterialKey(const Material& m) {
    unsigned k = 0;
    if (m.mainTexture) k |= kTextured;
    if (m.unlit) k |= kUnlit;
    if (m.alphaCutoff > 0.f) k |= kCutout;
    if (m.foliage) k |= kFoliage;
    return k;
}

void GlBackend::Impl::SetMaterial(Program& p, const Material& m) {
    glUniform4f(p.Loc("uColor"), m.color.r, m.color.g, m.color.b, m.color.a);
    glUniform3f(p.Loc("uEmission"), m.emission.r, m.emission.g, m.emission.b);
    glUniform1f(p.Loc("uCutoff"), m.alphaCutoff);
    glUniform4f(p.Loc("uUvTransform"), m.mainTextureScale.x, m.mainTextureScale.y, m.mainTextureOffset.x, m.mainTextureOffset.y);
    if (m.mainTexture) {
        // The unit is selected before UseTexture runs, since an upload binds the texture to the
        // active unit and could otherwise displace the shadow map on unit 1.
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, UseTexture(m.mainTexture));
    }
    // Culling is global state left over from the previous draw, so both cases set it.
    if (m.doubleSided) glDisable(GL_CULL_FACE);
    else glEnable(GL_CULL_FACE);
}

void GlBackend::Impl::SetModel(Program& p, const Matrix4x4& model) {
    glUniformMatrix4fv(p.Loc("uModel"), 1, GL_FALSE, model.m);
    float nm[9];
    NormalMatrix(model, nm);
    glUniformMatrix3fv(p.Loc("uNormalMat"), 1, GL_FALSE, nm);
}

// Shadows need all three: a camera with a shadow map, a draw that receives them and a lit
// material. A textured, lit, receiving draw under linear fog gives kTextured | kShadows |
// kFogLinear, one of the variants Build links in advance.
unsigned GlBackend::Impl::DrawKey(const Material& m, bool receiveShadows) const {
    unsigned k = MaterialKey(m) | cam.fog | (cam.shadows && receiveShadows && !m.unlit ? kShadows : 0u);
    if (software && m.doubleSided && !m.foliage && !m.unlit) k |= kTwoSided;
    return k;
}

} // namespace engine
