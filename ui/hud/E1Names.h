#pragma once
// The reader of the game-message table "e1_messages.json" from text in memory. Kept free of the interface library
// so that the fuzz target can build it.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace ui {

// A member key read as the C library's atoi reads it (blanks, a sign, leading digits; none gives 0), clamped to
// the int range and stored as its unsigned 32-bit value.
std::uint32_t E1Code(std::string_view key);
// Applies the members of the text's root object in document order: a string value is the code's text, any other
// value an empty text; a root that is no object adds nothing. False when the text is not valid JSON (names then
// unchanged).
bool ReadE1Names(std::string_view text, std::map<std::uint32_t, std::string>& names);

}  // namespace ui
