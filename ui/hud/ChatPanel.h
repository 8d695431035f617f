#pragma once
// The regular look's chat window: the newest lines in four view tabs with unread counts, a one-line input with a
// send-channel button, an input history and Tab / Up / Down handling; it fades when nobody uses it.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "net/WorldTypes.h"

struct ImGuiInputTextCallbackData;

namespace ui {

// Sends a typed chat line on a channel.
using ChatSend = std::function<void(const std::string& text, int channel)>;

class ChatPanel {
 public:
  int tab = 0;                               // view tab: 0 All, 1 Local, 2 Channels, 3 System
  int sendChannel = -1;                      // -1 Say, 1 Global, 2 Fleet, 3 Faction (0 behaves as Say)
  std::uint64_t lastSeen[4] = {0, 0, 0, 0};  // per view tab, the newest line counted as read
  std::uint64_t newest = 0;                  // newest running number of the previous frame
  double lastActivity = 0;                   // interface clock of the last activity
  bool follow = true;                        // the log keeps its newest line in view
  bool focusRequest = false;                 // focus the input line this frame
  bool inputActive = false;                  // the input line held the keyboard last frame
  bool timestamps = true;
  bool fadeIdle = true;
  float bgAlpha = 0.72f;
  char input[256] = {};
  std::vector<std::string> history;  // lines sent, oldest first, at most 50
  int historyPos = -1;               // entry shown while browsing, -1 none
  bool tabPressed = false;           // Tab was pressed in the input line
  bool started = false;

  // The window's current opacity and the count of lines laid out by the previous frame: one of each for the
  // whole process, outside the object.
  static inline float alpha = 1.0f;
  static inline int lastShown = 0;

  // The window over the lines (arrival order), display scale, display size in pixels; an entered line goes to
  // send. Call inside an interface frame.
  void Draw(const std::vector<net::ChatLine>& lines, float scale, float width, float height, const ChatSend& send);
};

// What the input line's callback works on.
struct ChatInputRefs {
  std::vector<std::string>* history;
  int* historyPos;
  bool* tabPressed;
};

// The input line's callback (user data: ChatInputRefs): Up / Down browse the history, Tab sets tabPressed.
int InputCb(ImGuiInputTextCallbackData* data);

// Colour of a channel tag, packed (alpha in the top byte, red in the lowest).
std::uint32_t TagColor(const std::string& tag);
// Colour of a speaker's name: the hue of the name's FNV-1a hash, the same in every client.
std::uint32_t SpeakerColor(const std::string& speaker);

// The ten lines "--chat-demo" shows.
std::vector<net::ChatLine> DemoChat();

}  // namespace ui
