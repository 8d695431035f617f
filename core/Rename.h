#pragma once
// Rewrites the older game's names in server texts into this game's names.
#include <string>

namespace core {

// Reads dir + "rename.txt" (lines "old<TAB>new", "#" comments) and puts its
// pairs in front of the built-in ones. Call once at start, before other
// threads use Rename.
void RenameLoad(const std::string& dir);

// The text with every known name rewritten (see Rename.cpp for the rules).
std::string Rename(std::string text);

}  // namespace core
