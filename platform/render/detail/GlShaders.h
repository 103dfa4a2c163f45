#pragma once
// Internal to platform/render: the GLSL sources of the OpenGL backend's programs.
namespace engine::gl {

extern const char* const kLitVS;
extern const char* const kLitFS;
extern const char* const kVertexLitVS;
extern const char* const kVertexLitFS;
extern const char* const kDepthVS;
extern const char* const kDepthFS;
extern const char* const kFxVS;
extern const char* const kFxFS;
extern const char* const kSkyVS;
extern const char* const kSkyFS;

} // namespace engine::gl
