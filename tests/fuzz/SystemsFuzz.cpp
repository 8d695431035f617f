// "systems.txt" texts of any content: the catalogue stays parallel, never holds more systems than the text has
// lines, keeps every name within a line and every class token within 31 characters, and Find and the label pass
// run over whatever was read.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "render/space/StarMap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  render::StarMap m;
  if (size > 0) {
    std::FILE* f = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (!f) return 0;
    m.Read(f);
    std::fclose(f);
  }
  std::size_t lines = size > 0;
  for (std::size_t i = 0; i + 1 < size; ++i) lines += data[i] == '\n';
  const std::size_t n = m.ids.size();
  if (n > lines || m.names.size() != n || m.classes.size() != n || m.xs.size() != n || m.ys.size() != n ||
      m.zs.size() != n)
    __builtin_trap();
  for (std::size_t i = 0; i < n; ++i) {
    if (m.classes[i].empty() || m.classes[i].size() > 31) __builtin_trap();
    if (!m.names[i].empty() && (m.names[i].back() == '\n' || m.names[i].back() == '\r')) __builtin_trap();
  }
  if (n > 0) {
    const int i = m.Find(m.names[n - 1].substr(0, 3));
    if (!m.names[n - 1].empty() && (i < 0 || static_cast<std::size_t>(i) >= n)) __builtin_trap();
    m.sel = static_cast<int>(n / 2);
    m.dist = 1e6f;
    std::vector<render::ScreenLabel> labels;
    m.Labels(true, 0, 0, 0, m.ids[0], labels);
    if (labels.size() > 18 + 3) __builtin_trap();
    m.Click(0, 0, 1, 1);
  }
  return 0;
}
