#pragma once
// Shader texts of the procedural-body programs. kHumanFS is a body for render::WithAtmos; the
// other three are whole GLSL 3.30 sources.

namespace render {

extern const char* const kHumanVS;       // two-bone skinned body: world position, normal, rest position
extern const char* const kHumanDepthVS;  // the same skinning, position only
extern const char* const kHumanFS;       // palette, skin patterns, relief, lighting and fog
extern const char* const kHumanDepthFS;  // writes depth only

}  // namespace render
