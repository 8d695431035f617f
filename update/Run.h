#pragma once
// The update run's readers, private to the updater; declared here for its tests and fuzz targets.
#include <filesystem>
#include <istream>
#include <map>
#include <string>
#include <vector>

#include "core/Json.h"

namespace core {

// A listed path that may be joined to the program folder: not empty, not beginning with "/", no "\", ":",
// control byte (below 0x20) or 0x7F, and every part between "/" separators non-empty and neither "." nor "..".
bool SafeRel(const std::string& rel);

// A UTF-8 text as a file-system path.
std::filesystem::path U8(const std::string& text);

// The path for an address: letters, digits and "-./_~" kept, every other byte as "%" and two upper-case
// hexadecimal digits.
std::string Percent(const std::string& path);

// The base address from the first line of "update64.txt": trailing CR, LF, blanks and "/" removed, then
// leading blanks. False when there is no line or it does not begin with "https://" or "http://".
bool ReadBase(std::istream& in, std::string* base);

// What the state file holds: the index of the last list applied without a failure ("-" after one), its
// signing time, and the file record of each verified path.
struct StoredState {
  std::string index, signedUtc;
  std::map<std::string, std::string> cache;  // path -> "<size>:<mtime ns> <sha256>"
};
StoredState ReadState(std::istream& in);

// A list entry's value [size, sha256]: false when the size is not a whole number from 0 to 2^53 (true reads
// as 1, false as 0) or the digest is not a text of 64 characters without control bytes.
bool ReadEntry(const net::Json& value, double* size, std::string* sha);

// The text with its control bytes (below 0x20, and 0x7F) dropped: a value that goes into one line of the state
// file.
std::string OneLine(const std::string& text);

// The trusted keys of a build setting: up to two keys of 64 lower-case hexadecimal digits separated by ",";
// malformed and all-zero keys and the published RFC 8032 test keys are left out.
std::vector<std::string> KeysFrom(const std::string& setting);

}  // namespace core
