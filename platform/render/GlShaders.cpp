// The GLSL sources of the OpenGL backend.
#include "platform/render/detail/GlShaders.h"

#include <string>

namespace engine::gl {

// What both lit vertex shaders read: the mesh's vertex, an instance's matrix and colour, the
// placement and the views.
const char* const kLitVertexInputs = R"(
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
)";

// The lit shader is built in variants (see LitKey) so each draw pays only for what it uses: the
// software rasteriser runs every branch of an if, so unused features must not be in the code.
const std::string kLitVSText = std::string(kLitVertexInputs) + R"(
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
// Points into kLitVSText, a const string that lives as long as the program, so the pointer stays
// valid. The order in this file matters: kLitVertexInputs is a plain literal, the string is joined
// from it during start-up, and this pointer is taken last. Code that runs in another source file's
// static initialiser could see it before it is set.
const char* const kLitVS = kLitVSText.c_str();

// Per-pixel lit shader. Lit gives 1 for sunlit and 0 for shadowed, and the fade measures distance
// from the map's centre: reach 0.8 leaves the shadow whole, 0.9 halves it, 1.0 removes it. The
// depth bias grows as the surface turns edge-on to the sun, where self-shadowing is worst. Linear
// fog takes a scale and an offset: fog from 10 to 50 is x = 0.025, y = -0.25, so distance 30 gives
// 0.5. UNLIT skips the lighting but still gets emission and fog.
const char* const kLitFS = R"(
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
    float s = 0.5 * (textureLod(uShadowMap, vec3(p.xy + vec2(-t.x, t.y), z), 0.0) +
                     textureLod(uShadowMap, vec3(p.xy + vec2(t.x, -t.y), z), 0.0));
    // Fade out towards the edge of the map instead of ending in a line.
    return mix(s, 1.0, clamp((reach - 0.8) * 5.0, 0.0, 1.0));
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

// The lit shader for software rasterisers, which shade every pixel on the processor: light and
// colour are worked out per vertex (exact for the flat-shaded low-poly meshes) and fog from the
// interpolated eye offset, so a pixel pays for a few multiply-adds, the shadow tap and the fog.
// Variants as for the lit shader; TWO_SIDED also lights the back of double-sided faces.
const std::string kVertexLitVSText = std::string(kLitVertexInputs) + R"(
uniform vec4 uColor;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uEye;
out vec4 vAmbient; // colour times ambient light, and alpha
out vec3 vSun;     // colour times sunlight, the part a shadow takes away
#ifdef TWO_SIDED
out vec3 vAmbientBack;
out vec3 vSunBack;
#endif
out vec2 vUv;
out vec3 vView;
#ifdef SHADOWS
out vec3 vShadow;
#endif
void Light(vec3 n, vec3 colour, out vec3 ambient, out vec3 sun) {
#ifdef UNLIT
    ambient = colour;
    sun = vec3(0.0);
#else
    ambient = colour * mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
    sun = colour * uSunColor * max(dot(n, -uSunDir), 0.0);
#endif
}
void main() {
#ifdef INSTANCED
    mat4 inst = mat4(iM0, iM1, iM2, iM3);
    vec4 world = uModel * (inst * vec4(aPos, 1.0));
    vec3 n = normalize(uNormalMat * (mat3(inst) * aNormal));
    vec4 base = uColor * aColor * iColor;
#else
    vec4 world = uModel * vec4(aPos, 1.0);
    vec3 n = normalize(uNormalMat * aNormal);
    vec4 base = uColor * aColor;
#endif
    vec3 ambient;
    Light(n, base.rgb, ambient, vSun);
    vAmbient = vec4(ambient, base.a);
#ifdef TWO_SIDED
    Light(-n, base.rgb, vAmbientBack, vSunBack);
#endif
    vUv = aUv * uUvTransform.xy + uUvTransform.zw;
    vView = world.xyz - uEye;
#ifdef SHADOWS
    vec4 s = uShadowVP * world;
    vShadow = s.xyz / s.w * 0.5 + 0.5;
    vShadow.z -= mix(0.0025, 0.0006, abs(dot(n, uSunDir)));
#endif
    gl_Position = uViewProj * world;
}
)";
// Lighting is worked out per vertex and split in two, because a shadow may dim only the sun part.
// The texture is left to the pixel stage. The shadow position is divided by w here and then
// interpolated, which is exact only while w is equal at all corners, as in a parallel projection.
// The bias uses the absolute dot product, so a face turned away from the sun gets the same bias as
// one turned towards it.
const char* const kVertexLitVS = kVertexLitVSText.c_str();

// Joins the two light parts per pixel: with s = 0 and a strength of 0.7, 0.3 of the sun part
// remains and the ambient part is untouched. Multiplying by the texture after lighting gives the
// same result as before it, since both parts scale with the colour; emission is added later so the
// texture doesn't tint it. The fog distance is taken here because vView interpolates linearly but
// its length does not. Inputs and their guards must match kVertexLitVS.
const char* const kVertexLitFS = R"(
in vec4 vAmbient;
in vec3 vSun;
#ifdef TWO_SIDED
in vec3 vAmbientBack;
in vec3 vSunBack;
#endif
in vec2 vUv;
in vec3 vView;
#ifdef SHADOWS
in vec3 vShadow;
uniform sampler2DShadow uShadowMap;
uniform float uShadowStrength;
#endif
uniform vec3 uEmission;
uniform sampler2D uTex;
uniform float uCutoff;
uniform vec3 uFogParams;
uniform vec3 uFogColor;
out vec4 fragColor;
void main() {
    float alpha = vAmbient.a;
#ifdef TEXTURED
    vec4 t = texture(uTex, vUv);
    alpha *= t.a;
#endif
#ifdef CUTOUT
    if (alpha < uCutoff) discard;
#endif
#ifdef TWO_SIDED
    vec3 ambient = gl_FrontFacing ? vAmbient.rgb : vAmbientBack;
    vec3 sun = gl_FrontFacing ? vSun : vSunBack;
#else
    vec3 ambient = vAmbient.rgb;
    vec3 sun = vSun;
#endif
#ifdef SHADOWS
    vec2 edge = abs(vShadow.xy * 2.0 - 1.0);
    float s = textureLod(uShadowMap, vShadow, 0.0);
    // Fade out towards the edge of the map instead of ending in a line.
    s = mix(s, 1.0, clamp((max(edge.x, edge.y) - 0.8) * 5.0, 0.0, 1.0));
    vec3 c = ambient + sun * mix(1.0 - uShadowStrength, 1.0, s);
#else
    vec3 c = ambient + sun;
#endif
#ifdef TEXTURED
    c *= t.rgb;
#endif
    c += uEmission;
#if defined(FOG_LINEAR)
    c = mix(c, uFogColor, clamp(length(vView) * uFogParams.x + uFogParams.y, 0.0, 1.0));
#elif defined(FOG_EXP)
    c = mix(c, uFogColor, 1.0 - exp2(-uFogParams.z * length(vView)));
#elif defined(FOG_EXP2)
    float k = uFogParams.z * length(vView);
    c = mix(c, uFogColor, 1.0 - exp2(-k * k));
#endif
    fragColor = vec4(c, alpha);
}
)";

// Multiplies in the same order as the lit vertex shaders and reads the instance matrix from the
// same locations 4 to 7, so the same vertex layout serves both. The instance colour at location 8
// is not needed for depth.
const char* const kDepthVS = R"(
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

// Empty because the rasteriser writes depth by itself. Nothing here can discard a pixel, so a
// triangle lays down depth over its full area.
const char* const kDepthFS = R"(
void main() {}
)";

// Positions arrive in world space, so there is no model matrix and aPos goes straight to the fog
// distance. Location 1 is skipped to keep uv and colour at the same locations as in the lit
// shaders.
const char* const kFxVS = R"(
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

const char* const kFxFS = R"(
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

// The view ray to a point of the far plane is affine in the screen, so it is worked out per
// vertex and only normalised per pixel.
const char* const kSkyVS = R"(
uniform mat4 uInvViewProj;
uniform vec3 uEye;
out vec3 vRay;
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2) * 2.0 - 1.0;
    vec4 far = uInvViewProj * vec4(p, 1.0, 1.0);
    vRay = far.xyz / far.w - uEye;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Below the horizon the ground colour is reached at up = -0.25. The branch on up also keeps pow
// away from a negative base, which GLSL leaves undefined. The sun is two powers of the cosine, 600
// for the disc and 12 for the halo: at a cosine of 0.99 the disc adds about 0.006 of uSunColor and
// the halo about 0.16. The floor of 1e-6 keeps log2 finite when looking away from the sun.
const char* const kSkyFS = R"(
in vec3 vRay;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform int uHasSun;
out vec4 fragColor;
void main() {
    vec3 dir = normalize(vRay);
    float up = dir.y;
    vec3 c = up >= 0.0 ? mix(uHorizon, uZenith, pow(up, 0.6)) : mix(uHorizon, uGround, clamp(-up * 4.0, 0.0, 1.0));
    if (uHasSun == 1) {
        float l = log2(max(dot(dir, -uSunDir), 1e-6)); // one logarithm for both powers
        c += uSunColor * (exp2(600.0 * l) * 2.5 + exp2(12.0 * l) * 0.18);
    }
    fragColor = vec4(c, 1.0);
}
)";

} // namespace engine::gl
