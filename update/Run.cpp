/*
 * Reads the updater's inputs, which are the address file, the state file, the list entries and the
 * key setting, and rejects or drops what does not fit before the update run acts on it. The
 * functions share no state and can be called in any order. Control bytes are kept out of listed
 * paths, digests and one-line values because the state file that ReadState parses is made of
 * lines.
 */
#include "update/Run.h"

#include <cmath>

namespace core {

namespace {

// The published RFC 8032 test keys: anybody can sign with them.
constexpr const char* kPublicTestKeys[] = {
    "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a",
    "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c",
    "fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025",
    "278117fc144c72340f67d0f2316e8386ceffbf2b2428c9c51fef7c597f1d426e",
    "ec172b93ad5e563bf4932c70e1245034c35467ef2efd4d64ebf819683467e2bf",
};

bool UsableKey(const std::string& k) {
  if (k.size() != 64 || k.find_first_not_of("0123456789abcdef") != std::string::npos) return false;
  if (k.find_first_not_of('0') == std::string::npos) return false;
  for (const char* t : kPublicTestKeys)
    if (k == t) return false;
  return true;
}

}  // namespace

bool SafeRel(const std::string& rel) {
  if (rel.empty() || rel[0] == '/') return false;
  // The bytes are read as unsigned, so UTF-8 bytes from 0x80 up are not taken for control bytes
  // below 0x20.
  for (unsigned char c : rel)
    if (c == '\\' || c == ':' || c < 0x20 || c == 0x7f) return false;
  std::size_t at = 0;
  for (;;) {
    // "a/b" yields "a", then "b", and passes; "a//b" and "a/" each yield an empty part and fail.
    const std::size_t end = rel.find('/', at);
    const std::string part = rel.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (part.empty() || part == "." || part == "..") return false;
    if (end == std::string::npos) return true;
    at = end + 1;
  }
}

std::filesystem::path U8(const std::string& text) { return std::filesystem::path(text); }

std::string Percent(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(path.size());
  for (unsigned char c : path) {
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '.' || c == '/' || c == '_' || c == '~';
    if (keep) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

bool ReadBase(std::istream& in, std::string* base) {
  std::string line;
  if (!std::getline(in, line)) return false;
  std::size_t end = line.size();
  // The update run appends "/update64/files/" to the result, so a slash left here would be
  // doubled.
  while (end > 0 && (line[end - 1] == '\r' || line[end - 1] == '\n' || line[end - 1] == ' ' || line[end - 1] == '/'))
    --end;
  std::size_t at = 0;
  while (at < end && line[at] == ' ') ++at;
  line = line.substr(at, end - at);
  if (line.rfind("https://", 0) != 0 && line.rfind("http://", 0) != 0) return false;
  *base = line;
  return true;
}

StoredState ReadState(std::istream& in) {
  StoredState st;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("index ", 0) == 0) {
      st.index = line.substr(6);
    } else if (line.rfind("signed ", 0) == 0) {
      st.signedUtc = line.substr(7);
    } else if (line.rfind("f ", 0) == 0) {
      // In "f 5:9 ab my dir/x" the blanks at 5 and 8 end the two record fields, so "5:9 ab" is
      // stored under "my dir/x". The path comes last, which lets it contain blanks itself.
      const std::size_t b1 = line.find(' ', 2);
      const std::size_t b2 = b1 == std::string::npos ? b1 : line.find(' ', b1 + 1);
      if (b2 == std::string::npos) continue;
      st.cache[line.substr(b2 + 1)] = line.substr(2, b2 - 2);
    }
  }
  return st;
}

bool ReadEntry(const net::Json& value, double* size, std::string* sha) {
  const net::Json& s = value[0];
  // -1 stays in place for a value that is neither number nor boolean, and the range test below
  // then fails it.
  double n = -1;
  if (s.type == 2)
    n = s.num;
  else if (s.type == 1)
    n = s.b ? 1 : 0;
  // Sizes reach byte counters and the progress bar: whole, finite and at most 2^53.
  if (!std::isfinite(n) || n < 0 || n > 9007199254740992.0 || std::trunc(n) != n) return false;
  const net::Json& d = value[1];
  if (d.type != 3 || d.s.size() != 64) return false;
  // The digest goes into a line of the state file.
  for (unsigned char c : d.s)
    if (c < 0x20 || c == 0x7f) return false;
  *size = n;
  *sha = d.s;
  return true;
}

std::string OneLine(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text)
    if (c >= 0x20 && c != 0x7f) out += static_cast<char>(c);
  return out;
}

std::vector<std::string> KeysFrom(const std::string& setting) {
  std::vector<std::string> keys;
  std::size_t at = 0;
  // Accepted keys alone count towards the two, so a rejected piece takes no place. After the last
  // piece `at` becomes size() + 1, which ends the loop.
  while (at <= setting.size() && keys.size() < 2) {
    std::size_t end = setting.find(',', at);
    if (end == std::string::npos) end = setting.size();
    const std::string k = setting.substr(at, end - at);
    if (UsableKey(k)) keys.push_back(k);
    at = end + 1;
  }
  return keys;
}

}  // namespace core
