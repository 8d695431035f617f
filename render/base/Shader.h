#pragma once
// Program creation through the render device and the shader text shared by renderers.
#include <cstdint>
#include <string>

namespace render {

// The device's program, or 0 once the device has logged the compile or link error under name.
std::uint32_t MakeProgram(const char* vs, const char* fs, const char* name);
// Uniform location; -1 for program 0 or a missing uniform (the device ignores -1).
int U(std::uint32_t program, const char* name);
// "#version 330 core", the shared atmosphere chunk, then fs (a fragment body without a version line).
std::string WithAtmos(const std::string& fs);

// Full-screen triangle: drawn as three vertices from 0 with geometry 0; vUv runs 0..1 across the viewport.
extern const char* const kFullscreenVS;
// Textured models: aPos, aNrm, aUv at 0 to 2 through uModel and uMVP; out vPos (world), vNrm and vUv.
extern const char* const kWorldTexVS;
// Effect quads: aPos, aUv, aCol, aKind at 0 to 3 through uVP; out vUv, vCol and vKind.
extern const char* const kFxVS;
// Lighting, fog, shadow and noise functions; starts with a line end, has no version line.
extern const char* const kAtmosGLSL;

}  // namespace render
