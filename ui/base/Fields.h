#pragma once
// Small pieces of the interface's typed fields: whole-character cuts, digits fields and their numbers.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "imgui.h"

namespace ui {

// Bytes of `text` that fit `cap`, cut at the last whole UTF-8 character.
std::size_t CutUtf8(std::string_view text, std::size_t cap);
// A digits field as a number; false when it is empty, holds anything but digits or does not fit 32 bits.
bool ReadNumber(const char* text, std::uint32_t* out);
// The same, 0 when it is no such number.
std::uint32_t NumberOf(const char* text);
// Input filter of a digits-only field.
int DigitsOnly(ImGuiInputTextCallbackData* data);

}  // namespace ui
