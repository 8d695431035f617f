// core::ReadState on arbitrary bytes: every cache entry comes from an "f " line split at its first two blanks,
// and the stored texts hold no line feed.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "update/Run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  const core::StoredState st = core::ReadState(in);
  if (st.index.find('\n') != std::string::npos || st.signedUtc.find('\n') != std::string::npos) std::abort();
  for (const auto& [path, record] : st.cache) {
    if (path.find('\n') != std::string::npos || record.find('\n') != std::string::npos) std::abort();
    if (record.find(' ') == std::string::npos) std::abort();  // "<size>:<mtime> <sha>" keeps its one blank
  }
  return 0;
}
