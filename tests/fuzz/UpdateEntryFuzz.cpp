// The reading of file-list entries on arbitrary bytes: the bytes as a list (each member's path through SafeRel and
// the percent-encoding, its value through ReadEntry), and the bytes themselves as a path.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/Json.h"
#include "update/Run.h"

namespace {

void Path(const std::string& p) {
  if (core::SafeRel(p)) {
    const std::string wrapped = "/" + p + "/";
    if (p[0] == '/' || wrapped.find("/../") != std::string::npos || wrapped.find("/./") != std::string::npos ||
        wrapped.find("//") != std::string::npos)
      std::abort();
    for (unsigned char c : p)
      if (c < 0x20 || c == 0x7f || c == '\\' || c == ':') std::abort();
  }
  const std::string e = core::Percent(p);
  for (unsigned char c : e)
    if (c < 0x21 || c > 0x7e) std::abort();  // only printable ASCII on the wire
  if (e.size() < p.size() || e.size() > p.size() * 3) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  Path(text);
  net::Json doc;
  if (!net::Json::Parse(text, doc)) return 0;
  const net::Json& files = doc["files"].type == 5 ? doc["files"] : doc;
  for (const auto& [path, value] : files.members) {
    Path(path);
    double n = -1;
    std::string sha;
    if (core::ReadEntry(value, &n, &sha)) {
      if (!std::isfinite(n) || n < 0 || n > 9007199254740992.0 || n != std::trunc(n) || sha.size() != 64) std::abort();
    }
  }
  return 0;
}
