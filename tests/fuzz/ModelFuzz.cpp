// Model files of any content: the reader must neither crash nor hand the device a part whose
// indices leave its vertex buffer.
#include <cstddef>
#include <cstdint>

#include "render/base/Model.h"
#include "tests/support/FakeDevice.h"

// Reads the input as a model while a fake device is installed, then looks up the buffers of each
// part there and checks sizes, indices and the triangle total against what the model reports.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  test::FakeDevice dev;
  test::Install install(&dev);
  render::Model model;
  render::ReadModel(data, size, "fuzz.vlm", "/nonexistent/textures", model);

  std::uint64_t triangles = 0;
  for (const render::SubMesh& part : model.parts) {
    const test::FakeDevice::Buffer* vbo = dev.BufferOf(part.vbo);
    const test::FakeDevice::Buffer* ibo = dev.BufferOf(part.ibo);
    if (!vbo || !ibo || ibo->data.size() != std::uint64_t{4} * part.count || part.count % 3 != 0) __builtin_trap();
    // A vertex takes 32 bytes and a partial one does not count: 100 bytes hold 3 vertices, so
    // index 3 traps.
    const std::uint64_t vertices = vbo->data.size() / 32;
    for (std::size_t k = 0; k + 4 <= ibo->data.size(); k += 4) {
      // The top byte is widened before its shift, since 128 << 24 does not fit a signed int.
      const std::uint32_t i = ibo->data[k] | ibo->data[k + 1] << 8 | ibo->data[k + 2] << 16 |
                              static_cast<std::uint32_t>(ibo->data[k + 3]) << 24;
      if (i >= vertices) __builtin_trap();
    }
    triangles += part.count / 3;
  }
  if (triangles != model.triangles || !dev.errors.empty()) __builtin_trap();
  return 0;
}
