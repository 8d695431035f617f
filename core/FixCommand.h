#pragma once
// Correction of a typed chat line before it is sent.
#include <string>
#include <string_view>

namespace core {

// The line to send for a typed line: adds a forgotten slash to a few
// commands, lower-cases the command word and fixes small typing errors.
std::string FixCommand(const std::string& line);

// Levenshtein distance of two byte strings.
int Lev(std::string_view a, std::string_view b);

// a is not empty and equals b, or a is longer than 3 bytes and holds the
// same bytes as b in another order.
bool SubNear(std::string_view a, std::string_view b);

}  // namespace core
