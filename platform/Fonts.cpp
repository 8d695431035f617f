#include "platform/Fonts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

namespace plat {

// Must end with a slash, since the file name is appended as it is.
std::string g_fontDir = "/usr/share/fonts/truetype/dejavu/";

namespace {

struct Face {
  const char* windows;  // file name, lower case
  const char* here;
};

constexpr Face kFaces[] = {
    {"segoeui.ttf", "DejaVuSans.ttf"},
    {"seguisb.ttf", "DejaVuSans-Bold.ttf"},
    {"fradm.ttf", "DejaVuSans-Bold.ttf"},
    {"ariblk.ttf", "DejaVuSans-Bold.ttf"},
};

// Font files store numbers high byte first. Neither reader checks bounds, so the caller must have
// done so.
std::uint32_t U16(const unsigned char* p) { return static_cast<std::uint32_t>(p[0] << 8 | p[1]); }
std::uint32_t U32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

struct Table {
  std::uint64_t off = 0, len = 0;
  bool found = false;
};

}  // namespace

// Accepts both kinds of slash and ignores ASCII case, so a path ending in \SEGOEUI.TTF gives
// DejaVuSans.ttf in g_fontDir. A name not in kFaces gives an empty string.
std::string SystemFont(const std::string& windowsPath) {
  std::size_t slash = windowsPath.find_last_of("/\\");
  std::string name = windowsPath.substr(slash == std::string::npos ? 0 : slash + 1);
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (const Face& f : kFaces)
    if (name == f.windows) return g_fontDir + f.here;
  return {};
}

bool FontDataOk(const unsigned char* d, std::size_t n) {
  // The upper limit keeps offsets within int, which stb uses for them.
  if (!d || n < 12 || n > 0x7FFFFFFF) return false;
  std::uint64_t base = 0;
  const std::uint32_t tag = U32(d);
  if (tag == 0x74746366) {  // "ttcf": the first font of the collection
    if (n < 16) return false;
    base = U32(d + 12);
    if (base + 12 > n) return false;
  }
  const std::uint32_t version = U32(d + base);
  if (version != 0x00010000 && version != 0x74727565 && version != 0x4F54544F) return false;
  const std::uint32_t count = U16(d + base + 4);
  // A 12-byte header is followed by 16 bytes for each table: 10 tables need 172 bytes after base.
  if (base + 12 + 16ull * count > n) return false;
  // The first table of each name counts, as for the rasteriser.
  const char* names[] = {"cmap", "head", "hhea", "hmtx", "maxp", "loca", "glyf"};
  Table t[7];
  for (std::uint32_t i = 0; i < count; ++i) {
    const unsigned char* r = d + base + 12 + 16 * i;
    const std::uint64_t off = U32(r + 8), len = U32(r + 12);
    // Offsets count from the start of the file, even in a collection. Both values are 64 bits wide
    // here, so the sum cannot wrap.
    if (off + len > n) return false;
    for (int k = 0; k < 7; ++k)
      if (!t[k].found && std::memcmp(r, names[k], 4) == 0) t[k] = {off, len, true};
  }
  const Table &cmap = t[0], &head = t[1], &hhea = t[2], &hmtx = t[3], &maxp = t[4], &loca = t[5], &glyf = t[6];
  if (!cmap.found || !head.found || !hhea.found || !hmtx.found || !maxp.found) return false;
  // These lengths cover the fixed fields read below, such as the word at 50 in head and the one at
  // 34 in hhea.
  if (head.len < 54 || hhea.len < 36 || maxp.len < 6 || cmap.len < 4) return false;
  // Character maps: every record and the header of every subtable inside the table.
  const std::uint32_t maps = U16(d + cmap.off + 2);
  if (4 + 8ull * maps > cmap.len) return false;
  for (std::uint32_t i = 0; i < maps; ++i) {
    const std::uint64_t sub = U32(d + cmap.off + 4 + 8 * i + 4);
    if (sub + 4 > cmap.len) return false;
    const std::uint32_t format = U16(d + cmap.off + sub);
    std::uint64_t len = U16(d + cmap.off + sub + 2);
    // The length field varies by format: 32 bits at offset 2 for 14, 32 bits at offset 4 for the
    // others from 8 up, else 16 bits at offset 2. If the field itself lies outside the table,
    // cmap.len + 1 makes the check below fail.
    if (format == 14) {
      len = sub + 6 <= cmap.len ? U32(d + cmap.off + sub + 2) : cmap.len + 1;
    } else if (format >= 8) {
      len = sub + 8 <= cmap.len ? U32(d + cmap.off + sub + 4) : cmap.len + 1;
    }
    if (sub + len > cmap.len) return false;
  }
  const std::uint32_t glyphs = U16(d + maxp.off + 4);
  // The first metrics glyphs take 4 bytes each and the rest 2: 100 glyphs with 40 metrics need 160
  // + 120 = 280 bytes. Testing metrics > glyphs first keeps the unsigned subtraction from
  // wrapping.
  const std::uint32_t metrics = U16(d + hhea.off + 34);
  // Advances of the first glyphs, side bearings of the rest.
  if (metrics == 0 || metrics > glyphs || 4ull * metrics + 2ull * (glyphs - metrics) > hmtx.len) return false;
  // TrueType outlines only: the rasteriser reads compact (CFF) outlines without knowing where they end.
  // Outline offsets: glyphs + 1 entries, each inside the outline table.
  if (!loca.found || !glyf.found) return false;
  const bool wide = U16(d + head.off + 50) != 0;
  if ((glyphs + 1ull) * (wide ? 4 : 2) > loca.len) return false;
  for (std::uint32_t g = 0; g <= glyphs; ++g) {
    // Short entries hold half the offset, so 500 means byte 1000. An offset equal to the table
    // length is allowed, as the closing entry marks the end of the last outline.
    const std::uint64_t at = wide ? U32(d + loca.off + 4 * g) : 2ull * U16(d + loca.off + 2 * g);
    if (at > glyf.len) return false;
  }
  const int offset = stbtt_GetFontOffsetForIndex(d, 0);
  stbtt_fontinfo info;
  return offset >= 0 && stbtt_InitFont(&info, d, offset) != 0;
}

// Missing means the file could not be opened, Bad that it was opened but rejected; out is empty in
// both cases.
FontFile ReadFontFile(const std::string& path, std::vector<unsigned char>* out) {
  out->clear();
  // Not blocking: opening a FIFO without a writer returns at once.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return FontFile::Missing;
  struct stat st {};
  // Checked before the resize, so the size limit also bounds the memory taken.
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
            static_cast<std::uint64_t>(st.st_size) <= kFontFileMax;
  if (ok) {
    out->resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < out->size()) {
      const ssize_t n = ::read(fd, out->data() + got, out->size() - got);
      // A read may be interrupted or return less than asked, so the loop goes on until the buffer
      // is full, the file ends or a real error occurs.
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    ok = got == out->size() && FontDataOk(out->data(), out->size());  // a file cut meanwhile fails
  }
  ::close(fd);
  if (ok) return FontFile::Ok;
  out->clear();
  return FontFile::Bad;
}

}  // namespace plat
