#pragma once
// The abstract GPU device every view, loader and the post-processing chain draws through.
// Resources are plain 32-bit handles (0 = none). Main thread only.

#include <cstdint>

namespace rhi {

// Buffer usage: Static for data written once; any other value for data rewritten often.
enum class Usage : std::uint8_t { Static = 0, Dynamic = 1 };
// Primitive type: 1 lines, 2 points, any other value triangles.
enum class Topology : std::uint8_t { Triangles = 0, Lines = 1, Points = 2 };
// Depth comparison: 0 less, any other value less-or-equal.
enum class DepthFunc : std::uint8_t { Less = 0, LessEqual = 1 };
// Blend factor: 0 zero, 1 one, 2 source alpha, 3 one minus source alpha; any other value one.
enum class BlendFactor : std::uint8_t { Zero = 0, One = 1, SrcAlpha = 2, OneMinusSrcAlpha = 3 };

struct Caps {
  int maxSamples = 0;     // largest multisample count
  float maxAniso = 0.0f;  // largest anisotropy; 0 when the device has none
};

// Texture formats (TexDesc::format, TargetDesc::colorFormat / depthFormat).
// 0 or any value not listed is RGBA 8-bit.
inline constexpr std::uint8_t kFmtRGBA8 = 0;
inline constexpr std::uint8_t kFmtSRGBA8 = 1;
inline constexpr std::uint8_t kFmtRGBA16F = 2;
inline constexpr std::uint8_t kFmtR8 = 3;
inline constexpr std::uint8_t kFmtR16 = 4;
inline constexpr std::uint8_t kFmtDepth24 = 5;

struct TexDesc {
  int width = 0;
  int height = 0;
  std::uint8_t format = kFmtRGBA8;
  std::uint8_t minLinear = 1;  // linear (1) or nearest (0) within a mip level when minifying
  std::uint8_t magLinear = 1;  // linear (1) or nearest (0) magnification
  std::uint8_t mip = 0;        // 0 no mipmaps, 1 nearest level, other: blend of two levels
  std::uint8_t wrap = 0;       // 0 repeat, 1 clamp to edge, other: clamp to border colour
  float aniso = 0.0f;          // the texture's own anisotropy (0 none)
  std::uint8_t compare = 0;    // 1: depth compare (less-or-equal) for shadow samplers
  float border[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  const void* pixels = nullptr;  // level 0, row after row; null leaves the contents undefined
  int align = 4;                 // row alignment of pixels in bytes (1, 2, 4 or 8)
};

struct TargetDesc {
  std::uint32_t colorTex = 0;  // texture receiving colour, or 0
  std::uint32_t depthTex = 0;  // texture receiving depth, or 0
  std::uint8_t colorRb = 0;    // 1: colour renderbuffer when colorTex is 0
  std::uint8_t depthRb = 0;    // 1: depth renderbuffer when depthTex is 0
  std::uint8_t colorFormat = kFmtRGBA8;
  std::uint8_t depthFormat = kFmtDepth24;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int samples = 0;  // below 2: not multisampled
};

struct Attrib {
  std::uint8_t location = 0;    // shader attribute location
  std::uint8_t components = 0;  // floats, 1 to 4
  std::uint8_t slot = 0;        // buffer slot it reads from
  std::uint32_t offset = 0;     // byte offset inside the slot's vertex
};

struct Slot {
  int stride = 0;                // bytes per vertex or per instance
  std::uint8_t perInstance = 0;  // 1: advance once per instance
};

// Geometry handles are 1-based and never reused; geometry 0 is the default vertex layout.
// Target 0 is the window's framebuffer. Indices are unsigned 32-bit, attributes floats.
class Device {
 public:
  virtual ~Device() = default;

  virtual const char* Vendor() = 0;  // never null; empty when the driver gives none
  virtual const char* Renderer() = 0;
  virtual const char* Version() = 0;
  virtual const Caps& GetCaps() = 0;

  virtual std::uint32_t CreateBuffer(std::uint64_t size, const void* data, Usage usage) = 0;
  virtual void BufferData(std::uint32_t buffer, std::uint64_t size, const void* data, Usage usage) = 0;
  virtual void BufferSubData(std::uint32_t buffer, std::uint64_t offset, std::uint64_t size, const void* data) = 0;
  virtual void DestroyBuffer(std::uint32_t buffer) = 0;

  virtual std::uint32_t CreateGeometry(const Attrib* attribs, int attribCount, const Slot* slots, int slotCount) = 0;
  virtual void GeometryBuffer(std::uint32_t geometry, int slot, std::uint32_t buffer, std::uint32_t offset) = 0;
  virtual void GeometryIndex(std::uint32_t geometry, std::uint32_t buffer) = 0;
  virtual void DestroyGeometry(std::uint32_t geometry) = 0;

  virtual std::uint32_t CreateTexture(const TexDesc& desc) = 0;
  virtual void UpdateTexture(std::uint32_t texture, int level, int width, int height, const void* pixels,
                             int align) = 0;
  virtual void GenerateMips(std::uint32_t texture) = 0;
  virtual void DestroyTexture(std::uint32_t texture) = 0;
  virtual std::uint32_t NativeTexture(std::uint32_t texture) = 0;

  virtual std::uint32_t CreateTarget(const TargetDesc& desc) = 0;
  virtual bool TargetComplete(std::uint32_t target) = 0;
  virtual void DestroyTarget(std::uint32_t target) = 0;
  virtual void BindTarget(std::uint32_t target) = 0;
  virtual std::uint32_t CurrentTarget() = 0;
  // Copies (resolving multisampling) the rectangle (0, 0, width, height).
  virtual void ResolveTarget(std::uint32_t src, std::uint32_t dst, int width, int height, bool color, bool depth) = 0;
  // RGBA 8-bit, rows tightly packed, bottom row first.
  virtual void ReadPixels(std::uint32_t target, int x, int y, int width, int height, void* out) = 0;

  // 0 on failure (the errors are logged with name).
  virtual std::uint32_t CreateProgram(const char* vs, const char* fs, const char* name) = 0;
  virtual void UseProgram(std::uint32_t program) = 0;
  virtual int GetUniform(std::uint32_t program, const char* name) = 0;  // -1 when missing
  virtual void SetInt(int location, int value) = 0;
  virtual void SetFloat(int location, float value) = 0;
  virtual void SetVec2(int location, float x, float y) = 0;
  virtual void SetVec3(int location, const float* v, int count) = 0;
  virtual void SetVec4(int location, const float* v, int count) = 0;
  virtual void SetMat4(int location, const float* m, int count) = 0;  // column-major

  virtual void BindTexture(int unit, std::uint32_t texture) = 0;  // unit 0 to 31
  virtual void BindGeometry(std::uint32_t geometry) = 0;
  virtual void Viewport(int x, int y, int width, int height) = 0;
  virtual void GetViewport(int* out4) = 0;
  virtual void DepthTest(bool on) = 0;
  virtual void DepthWrite(bool on) = 0;
  virtual void SetDepthFunc(DepthFunc func) = 0;
  virtual void BlendEnable(bool on) = 0;
  virtual void SetBlendFunc(BlendFactor src, BlendFactor dst) = 0;
  virtual void CullBack(bool on) = 0;
  virtual void PolygonOffset(bool on, float factor, float units) = 0;
  virtual void AlphaToCoverage(bool on) = 0;
  virtual void ProgramPointSize(bool on) = 0;
  // Clears colour when rgba is given, depth when depth is true.
  virtual void Clear(const float* rgba, bool depth) = 0;
  virtual void Draw(Topology topology, int first, int count) = 0;
  virtual void DrawIndexed(Topology topology, int count, std::uint64_t byteOffset) = 0;
  virtual void DrawIndexedInstanced(Topology topology, int count, std::uint64_t byteOffset, int instances) = 0;
  virtual void Finish() = 0;
};

extern Device* g;      // the one device; null until InitGL succeeds
extern int g_aniso;    // anisotropy forced on mipmapped textures; negative: each keeps its own
extern bool g_noMips;  // true: every texture's minification ignores mipmaps

// Creates the OpenGL device on the current context and sets g; false on failure (g unchanged).
bool InitGL();
// Destroys the device and sets g to null.
void Shutdown();

}  // namespace rhi
