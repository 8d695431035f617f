#pragma once
// What the ship-side windows share: their frame in the console look, the slash command button, the console output
// pane, the own ship and the field helpers.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "imgui.h"
#include "ui/base/Fields.h"

namespace net {
class Session;
}  // namespace net

namespace ui::side {

inline constexpr ImVec4 kHeading(0.6f, 0.85f, 1.0f, 1.0f);

// Begins the window in the console look at a first-use size of w x h times the scale; false when it is collapsed or
// hidden (then already ended). After true the caller draws the body and calls End.
bool Begin(const char* title, bool* open, float w, float h, float scale);
void End();
// A button that sends a slash command.
void Cmd(net::Session& session, const char* label, const char* command);
// The console output pane: the server's plain answers among the newest chat lines, in a child `id` of this height.
void Output(net::Session& session, float scale, const char* id, float height);
// The own ship's contact id when the space picture holds it, else 0 (not aboard).
std::uint32_t ShipId(net::Session& session);

// Puts `text` at `at` in `record`, at most `cap` bytes cut at a whole character; the rest stays as it is.
void PutText(std::vector<std::uint8_t>& record, std::size_t at, std::string_view text, std::size_t cap);
void PutWord(std::vector<std::uint8_t>& record, std::size_t at, std::uint32_t v);

}  // namespace ui::side
