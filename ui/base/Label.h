#pragma once
// Dear ImGui labels for server or file text: the text shows whole and never becomes part of the id.
#include <string_view>

#include "imgui.h"

namespace ui {

// A label that shows `text` whole under the fixed id "###" + `id` (unique under the caller's PushID). A '\r' after
// every '#' of the text (Dear ImGui draws and measures '\r' as nothing) keeps "##" and "###" in it from hiding its
// tail or choosing the id. The result lasts until the next call of these.
const char* Label(std::string_view text, const char* id);
// The same for printf-style text; server text goes in as "%s" arguments only.
const char* LabelF(const char* id, const char* fmt, ...) IM_FMTARGS(2);
// The text alone with those marks, for where Dear ImGui cuts text at "##" though it is no id (a combo's preview).
const char* Whole(std::string_view text);

}  // namespace ui
