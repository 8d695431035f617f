/*
 * Implements the rhi::Device interface without a graphics context, so code that creates, fills and
 * draws render objects can run on the CPU alone. Create calls take their ids from one shared
 * counter, while uploads, binds, state changes and draws drop their arguments. Queries return
 * fixed answers, the caps member or their own input, so state set through the interface can't be
 * read back. Ids aren't checked and no call depends on an earlier one, so calls may come in any
 * order.
 */
#pragma once
// A render device that does nothing, for benchmarks of the CPU side of building and drawing: every object it
// creates gets a new number.
#include <cstdint>

#include "rhi/Device.h"

namespace bench {

struct NullDevice : rhi::Device {
  // GetCaps returns a reference to this public member, so a change made here shows through
  // references already handed out.
  rhi::Caps caps;
  // Starts at 1, so 0 isn't handed out unless the counter wraps. Buffers, geometries, textures,
  // targets and programs share it: creating a buffer, a texture and a program on a new device
  // gives 1, 2 and 3. Destroying an object doesn't free its number.
  std::uint32_t next = 1;
  const char* Vendor() override { return ""; }
  const char* Renderer() override { return ""; }
  const char* Version() override { return ""; }
  const rhi::Caps& GetCaps() override { return caps; }
  std::uint32_t CreateBuffer(std::uint64_t, const void*, rhi::Usage) override { return next++; }
  void BufferData(std::uint32_t, std::uint64_t, const void*, rhi::Usage) override {}
  void BufferSubData(std::uint32_t, std::uint64_t, std::uint64_t, const void*) override {}
  void DestroyBuffer(std::uint32_t) override {}
  std::uint32_t CreateGeometry(const rhi::Attrib*, int, const rhi::Slot*, int) override { return next++; }
  void GeometryBuffer(std::uint32_t, int, std::uint32_t, std::uint32_t) override {}
  void GeometryIndex(std::uint32_t, std::uint32_t) override {}
  void DestroyGeometry(std::uint32_t) override {}
  std::uint32_t CreateTexture(const rhi::TexDesc&) override { return next++; }
  void UpdateTexture(std::uint32_t, int, int, int, const void*, int) override {}
  void GenerateMips(std::uint32_t) override {}
  void DestroyTexture(std::uint32_t) override {}
  std::uint32_t NativeTexture(std::uint32_t t) override { return t; }
  std::uint32_t CreateTarget(const rhi::TargetDesc&) override { return next++; }
  bool TargetComplete(std::uint32_t) override { return true; }
  void DestroyTarget(std::uint32_t) override {}
  void BindTarget(std::uint32_t) override {}
  // Stays 0 even after BindTarget, so code that saves and restores the target gets 0 back.
  std::uint32_t CurrentTarget() override { return 0; }
  void ResolveTarget(std::uint32_t, std::uint32_t, int, int, bool, bool) override {}
  // Leaves the destination buffer untouched, so it holds whatever the caller put there.
  void ReadPixels(std::uint32_t, int, int, int, int, void*) override {}
  std::uint32_t CreateProgram(const char*, const char*, const char*) override { return next++; }
  void UseProgram(std::uint32_t) override {}
  // OpenGL's answer for a uniform that isn't found; the setters ignore the location.
  int GetUniform(std::uint32_t, const char*) override { return -1; }
  void SetInt(int, int) override {}
  void SetFloat(int, float) override {}
  void SetVec2(int, float, float) override {}
  void SetVec3(int, const float*, int) override {}
  void SetVec4(int, const float*, int) override {}
  void SetMat4(int, const float*, int) override {}
  void BindTexture(int, std::uint32_t) override {}
  void BindGeometry(std::uint32_t) override {}
  void Viewport(int, int, int, int) override {}
  // Writes all four values, so the caller doesn't read uninitialised ones; the width and height
  // are 0.
  void GetViewport(int* out4) override { out4[0] = out4[1] = out4[2] = out4[3] = 0; }
  void DepthTest(bool) override {}
  void DepthWrite(bool) override {}
  void SetDepthFunc(rhi::DepthFunc) override {}
  void BlendEnable(bool) override {}
  void SetBlendFunc(rhi::BlendFactor, rhi::BlendFactor) override {}
  void CullBack(bool) override {}
  void PolygonOffset(bool, float, float) override {}
  void AlphaToCoverage(bool) override {}
  void ProgramPointSize(bool) override {}
  void Clear(const float*, bool) override {}
  void Draw(rhi::Topology, int, int) override {}
  void DrawIndexed(rhi::Topology, int, std::uint64_t) override {}
  void DrawIndexedInstanced(rhi::Topology, int, std::uint64_t, int) override {}
  void Finish() override {}
};

}  // namespace bench
