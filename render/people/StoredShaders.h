#pragma once
// Shader texts of the "regular people" program (stored bodies painted with clothing sheets). kStoredBodyVS is a
// whole GLSL 3.30 source; kStoredBodyFS is a body for render::WithAtmos.

namespace render {

extern const char* const kStoredBodyVS;  // blended skin matrices, stand-off of hair, shirt and shoes
extern const char* const kStoredBodyFS;  // zone colours, up to eight sheets, classic light

}  // namespace render
