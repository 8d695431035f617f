// The "update64.txt" line reader on arbitrary bytes: a base address only from the first line, beginning with
// "http://" or "https://" and ending in neither a blank, a "/" nor a line break.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "update/Run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::istringstream in(text);
  std::string base;
  if (!core::ReadBase(in, &base)) return 0;
  if (base.rfind("http://", 0) != 0 && base.rfind("https://", 0) != 0) std::abort();
  if (base.find('\n') != std::string::npos) std::abort();
  const char last = base.back();
  if (last == ' ' || last == '/' || last == '\r') std::abort();
  if (text.find(base) == std::string::npos || text.find(base) > text.find('\n')) std::abort();
  return 0;
}
