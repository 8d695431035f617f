#pragma once
// A recording rhi::Device for unit tests of code that draws: it keeps every call with
// its arguments, hands out handles, stores what was uploaded, tracks the render state
// (also a copy of it at each draw), notes misuse in `errors`, and lets the test script
// its answers (capabilities, target completeness, failing programs, read-back pixels).

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "rhi/Device.h"

namespace test {

struct Call {
  std::string op;             // operation name, e.g. "BindTexture"
  std::vector<double> args;   // scalar arguments in order; bools 0/1, enums their byte value,
                              // data pointers 1 when given and 0 when null
  std::string text;           // the name argument (uniform or program name)
  std::vector<float> floats;  // float arrays passed: uniform values, the clear colour
  double result = 0;          // the returned handle or value (0 for operations without one)

  // "Op(a,b,text,[f0,f1])", e.g. "BindTexture(0,20001)" or "Clear(1,[0,0,1,1])".
  std::string Str() const;
};

// The render state, with OpenGL's defaults.
struct State {
  std::uint32_t target = 0;
  std::uint32_t program = 0;
  std::uint32_t geometry = 0;
  std::array<std::uint32_t, 32> textures{};  // per unit
  std::array<int, 4> viewport{};
  bool depthTest = false;
  bool depthWrite = true;
  rhi::DepthFunc depthFunc = rhi::DepthFunc::Less;
  bool blend = false;
  rhi::BlendFactor blendSrc = rhi::BlendFactor::One;
  rhi::BlendFactor blendDst = rhi::BlendFactor::Zero;
  bool cullBack = false;
  bool polygonOffset = false;
  float offsetFactor = 0, offsetUnits = 0;
  bool alphaToCoverage = false;
  bool programPointSize = false;
};

class FakeDevice : public rhi::Device {
 public:
  // --- Scripted answers
  rhi::Caps caps{8, 16.0f};
  std::string vendor = "Fake", renderer = "Fake device", version = "3.3 fake";
  // Decides each new target's completeness; null: every target is complete.
  std::function<bool(const rhi::TargetDesc&)> completeIf;
  std::set<std::string> failPrograms;     // CreateProgram of these names returns 0
  std::set<std::string> missingUniforms;  // GetUniform of these names returns -1
  // Fills ReadPixels' output (w * h * 4 bytes); null: zeros.
  std::function<void(std::uint32_t target, int x, int y, int w, int h, std::uint8_t* out)> readPixels;

  // --- What the device holds (handles: buffers from 10001, textures 20001, targets 30001,
  // programs 40001, geometry 1-based like the real device; never reused)
  struct Buffer {
    std::vector<std::uint8_t> data;
    rhi::Usage usage = rhi::Usage::Static;
    bool alive = true;
  };
  struct Geometry {
    std::vector<rhi::Attrib> attribs;
    std::vector<rhi::Slot> slots;
    std::vector<std::uint32_t> buffers;  // per slot
    std::vector<std::uint32_t> offsets;  // per slot
    std::uint32_t index = 0;
    bool alive = true;
  };
  struct Texture {
    rhi::TexDesc desc;  // as created; desc.pixels is null (the data is in levels)
    // Uploaded pixels per mip level, rows tightly packed (alignment padding removed).
    std::map<int, std::vector<std::uint8_t>> levels;
    int mipsGenerated = 0;
    bool alive = true;
  };
  struct Target {
    rhi::TargetDesc desc;
    bool complete = true;
    bool alive = true;
  };
  struct Program {
    std::string vs, fs, name;
    std::map<std::string, int> locations;      // uniform name -> location handed out
    std::map<int, std::vector<float>> values;  // location -> last value set (ints as floats)
  };

  std::map<std::uint32_t, Buffer> buffers;
  std::map<std::uint32_t, Geometry> geometries;
  std::map<std::uint32_t, Texture> textures;
  std::map<std::uint32_t, Target> targets;
  std::map<std::uint32_t, Program> programs;

  State state;
  struct DrawRecord {
    Call call;
    State state;  // the state at the draw
  };
  std::vector<DrawRecord> draws;

  std::vector<Call> calls;
  std::vector<std::string> errors;  // misuse: unknown or destroyed handles, ranges, draws without a program

  // --- Queries
  int Count(std::string_view op) const;
  std::vector<const Call*> Find(std::string_view op) const;
  const Call* Last(std::string_view op) const;  // null when never called
  std::vector<std::string> Ops() const;         // Str() of every call
  void ResetCalls();                            // forgets calls, draws and errors (not objects)

  const Buffer* BufferOf(std::uint32_t h) const;
  const Geometry* GeometryOf(std::uint32_t h) const;
  const Texture* TextureOf(std::uint32_t h) const;
  const Target* TargetOf(std::uint32_t h) const;
  const Program* ProgramOf(std::uint32_t h) const;
  const Program* ProgramNamed(const std::string& name) const;  // the newest one of that name
  // The last value set for a uniform of a program, null when never set.
  const std::vector<float>* Uniform(std::uint32_t program, const std::string& name) const;

  static int BytesPerPixel(std::uint8_t format);

  // --- rhi::Device
  const char* Vendor() override;
  const char* Renderer() override;
  const char* Version() override;
  const rhi::Caps& GetCaps() override;
  std::uint32_t CreateBuffer(std::uint64_t size, const void* data, rhi::Usage usage) override;
  void BufferData(std::uint32_t buffer, std::uint64_t size, const void* data, rhi::Usage usage) override;
  void BufferSubData(std::uint32_t buffer, std::uint64_t offset, std::uint64_t size, const void* data) override;
  void DestroyBuffer(std::uint32_t buffer) override;
  std::uint32_t CreateGeometry(const rhi::Attrib* attribs, int attribCount, const rhi::Slot* slots,
                               int slotCount) override;
  void GeometryBuffer(std::uint32_t geometry, int slot, std::uint32_t buffer, std::uint32_t offset) override;
  void GeometryIndex(std::uint32_t geometry, std::uint32_t buffer) override;
  void DestroyGeometry(std::uint32_t geometry) override;
  std::uint32_t CreateTexture(const rhi::TexDesc& desc) override;
  void UpdateTexture(std::uint32_t texture, int level, int width, int height, const void* pixels, int align) override;
  void GenerateMips(std::uint32_t texture) override;
  void DestroyTexture(std::uint32_t texture) override;
  std::uint32_t NativeTexture(std::uint32_t texture) override;
  std::uint32_t CreateTarget(const rhi::TargetDesc& desc) override;
  bool TargetComplete(std::uint32_t target) override;
  void DestroyTarget(std::uint32_t target) override;
  void BindTarget(std::uint32_t target) override;
  std::uint32_t CurrentTarget() override;
  void ResolveTarget(std::uint32_t src, std::uint32_t dst, int width, int height, bool color, bool depth) override;
  void ReadPixels(std::uint32_t target, int x, int y, int width, int height, void* out) override;
  std::uint32_t CreateProgram(const char* vs, const char* fs, const char* name) override;
  void UseProgram(std::uint32_t program) override;
  int GetUniform(std::uint32_t program, const char* name) override;
  void SetInt(int location, int value) override;
  void SetFloat(int location, float value) override;
  void SetVec2(int location, float x, float y) override;
  void SetVec3(int location, const float* v, int count) override;
  void SetVec4(int location, const float* v, int count) override;
  void SetMat4(int location, const float* m, int count) override;
  void BindTexture(int unit, std::uint32_t texture) override;
  void BindGeometry(std::uint32_t geometry) override;
  void Viewport(int x, int y, int width, int height) override;
  void GetViewport(int* out4) override;
  void DepthTest(bool on) override;
  void DepthWrite(bool on) override;
  void SetDepthFunc(rhi::DepthFunc func) override;
  void BlendEnable(bool on) override;
  void SetBlendFunc(rhi::BlendFactor src, rhi::BlendFactor dst) override;
  void CullBack(bool on) override;
  void PolygonOffset(bool on, float factor, float units) override;
  void AlphaToCoverage(bool on) override;
  void ProgramPointSize(bool on) override;
  void Clear(const float* rgba, bool depth) override;
  void Draw(rhi::Topology topology, int first, int count) override;
  void DrawIndexed(rhi::Topology topology, int count, std::uint64_t byteOffset) override;
  void DrawIndexedInstanced(rhi::Topology topology, int count, std::uint64_t byteOffset, int instances) override;
  void Finish() override;

 private:
  Call& Record(std::string op, std::vector<double> args);
  void Error(const std::string& what);
  Buffer* LiveBuffer(std::uint32_t h, const char* op);
  Texture* LiveTexture(std::uint32_t h, const char* op);
  void SetUniform(int location, std::vector<float> value, const char* op);
  void RecordDraw(const Call& call);

  std::uint32_t nextBuffer_ = 10001, nextTexture_ = 20001, nextTarget_ = 30001, nextProgram_ = 40001, nextGeometry_ = 1;
};

// Makes a device rhi::g for a scope and puts the previous one back.
class Install {
 public:
  explicit Install(rhi::Device* dev) : prev_(rhi::g) { rhi::g = dev; }
  ~Install() { rhi::g = prev_; }
  Install(const Install&) = delete;
  Install& operator=(const Install&) = delete;

 private:
  rhi::Device* prev_;
};

}  // namespace test
