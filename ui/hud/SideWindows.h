#pragma once
// The side-window program: a script of the data folder, run by the interpreter beside it, that shows some of the
// game's windows itself. The client shares a control block and one picture per window with it through POSIX
// shared memory, shows each window as an interface window with the program's picture, forwards the window's
// input into a per-window event ring and sends commands as lines on the program's standard input.
//
// The control block "/OVW_UI_<pid>" (16448 bytes, little-endian): a 64-byte header ("OVUI", version 1, display
// width and height, the client's heartbeat, focused slot + 1), then 16 slots of 1024 bytes. Pictures are the
// objects "/OVW_UI_<pid>_<slot>_<seq>": width x height pixels of blue, green, red, unused.
//
// The slot reader below has no Dear ImGui, so the fuzz build takes it.
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

union SDL_Event;
struct SDL_Window;

namespace ui {

namespace side {

inline constexpr int kSlots = 16;
inline constexpr std::size_t kHeaderBytes = 64, kSlotBytes = 1024;
inline constexpr std::size_t kBlockBytes = kHeaderBytes + kSlots * kSlotBytes;  // 16448
inline constexpr std::uint32_t kVersion = 1;

// Header fields.
inline constexpr std::size_t kDisplayW = 8, kDisplayH = 12, kHeartbeat = 16, kFocus = 20;
// Slot fields.
inline constexpr std::size_t kOpen = 0, kVisible = 4, kSeq = 8, kWidth = 12, kHeight = 16, kFrame = 20, kX = 24,
                             kY = 28, kTitle = 32, kKeys = 36, kBeat = 40, kWritten = 48, kRead = 52, kRing = 64;
inline constexpr std::uint32_t kRingEvents = 60, kEventBytes = 16;

// Event types.
enum : std::uint32_t {
  kMove = 1,
  kLeftDown = 2,
  kLeftUp = 3,
  kRightDown = 4,
  kRightUp = 5,
  kWheel = 6,
  kKeyDown = 7,
  kChar = 8,
  kCloseBox = 9,
  kKeyUp = 10,
  kFocusLost = 11,
  kLeave = 12,
};
// Key event modifier bits.
inline constexpr std::uint32_t kShift = 0x10000, kCtrl = 0x20000;

inline constexpr std::uint32_t kMinSide = 16, kMaxSide = 4096;
// A slot whose program heartbeat is this many milliseconds old is gone.
inline constexpr std::uint32_t kStaleMs = 4000;

static_assert(std::endian::native == std::endian::little, "the block's words are stored as they are");

// One 32-bit field of shared memory (4-byte aligned), read or written whole.
inline std::uint32_t Load32(const unsigned char* p, std::memory_order order = std::memory_order_relaxed) {
  return std::atomic_ref<std::uint32_t>(*reinterpret_cast<std::uint32_t*>(const_cast<unsigned char*>(p))).load(order);
}
inline void Store32(unsigned char* p, std::uint32_t v, std::memory_order order = std::memory_order_relaxed) {
  std::atomic_ref<std::uint32_t>(*reinterpret_cast<std::uint32_t*>(p)).store(v, order);
}

inline unsigned char* SlotAt(unsigned char* block, int i) {
  return block + kHeaderBytes + static_cast<std::size_t>(i) * kSlotBytes;
}
inline const unsigned char* SlotAt(const unsigned char* block, int i) {
  return block + kHeaderBytes + static_cast<std::size_t>(i) * kSlotBytes;
}

// A slot's fields as the program wrote them, read once.
struct Slot {
  std::uint32_t open = 0, visible = 0, seq = 0, width = 0, height = 0, frame = 0;
  std::int32_t x = 0, y = 0, title = 0;
  std::uint32_t keys = 0, beat = 0;
};

// The slot's fields, each read once; the program may change them meanwhile.
inline Slot ReadSlot(const unsigned char* slot) {
  Slot s;
  s.open = Load32(slot + kOpen);
  s.visible = Load32(slot + kVisible);
  s.seq = Load32(slot + kSeq);
  s.width = Load32(slot + kWidth);
  s.height = Load32(slot + kHeight);
  s.frame = Load32(slot + kFrame);
  s.x = static_cast<std::int32_t>(Load32(slot + kX));
  s.y = static_cast<std::int32_t>(Load32(slot + kY));
  s.title = static_cast<std::int32_t>(Load32(slot + kTitle));
  s.keys = Load32(slot + kKeys);
  s.beat = Load32(slot + kBeat);
  return s;
}

// Open, visible, 16 to 4096 pixels each way and the program's heartbeat less than 4 s behind now (ticks wrap).
inline bool Live(const Slot& s, std::uint32_t now) {
  return s.open != 0 && s.visible != 0 && s.width >= kMinSide && s.width <= kMaxSide && s.height >= kMinSide &&
         s.height <= kMaxSide && static_cast<std::uint32_t>(now - s.beat) < kStaleMs;
}

// Keeps 60 pixels of a window of this width reachable: x within [60 - width, display width - 60], y within
// [0, display height - 24] (the upper bounds 0 on smaller displays, and they win).
inline void Clamp(std::int32_t* x, std::int32_t* y, std::uint32_t width, std::uint32_t displayW,
                  std::uint32_t displayH) {
  const std::int64_t loX = 60 - static_cast<std::int64_t>(width);
  const std::int64_t hiX = displayW > 60 ? static_cast<std::int64_t>(displayW) - 60 : 0;
  const std::int64_t hiY = displayH > 24 ? static_cast<std::int64_t>(displayH) - 24 : 0;
  std::int64_t cx = *x, cy = *y;
  if (cx < loX) cx = loX;
  if (cx > hiX) cx = hiX;
  if (cy < 0) cy = 0;
  if (cy > hiY) cy = hiY;
  *x = static_cast<std::int32_t>(cx);
  *y = static_cast<std::int32_t>(cy);
}

// Appends an event to the slot's ring; false when it was dropped (60 unread). A move while five or more events
// wait and the newest is a move only moves that one (its code stays). The event is complete before the written
// count advances.
inline bool PushEvent(unsigned char* slot, std::uint32_t type, std::int32_t x, std::int32_t y, std::uint32_t code) {
  const std::uint32_t w = Load32(slot + kWritten), r = Load32(slot + kRead, std::memory_order_acquire);
  if (w - r > kRingEvents - 1) return false;
  if (type == kMove && w != r && w - r >= 5) {
    unsigned char* last = slot + kRing + (w - 1) % kRingEvents * kEventBytes;
    if (Load32(last) == kMove) {
      Store32(last + 4, static_cast<std::uint32_t>(x));
      Store32(last + 8, static_cast<std::uint32_t>(y));
      return true;
    }
  }
  unsigned char* e = slot + kRing + w % kRingEvents * kEventBytes;
  Store32(e, type);
  Store32(e + 4, static_cast<std::uint32_t>(x));
  Store32(e + 8, static_cast<std::uint32_t>(y));
  Store32(e + 12, code);
  std::atomic_thread_fence(std::memory_order_seq_cst);
  Store32(slot + kWritten, w + 1);
  return true;
}

// Copies pixels of blue, green, red, unused into red, green, blue, 255 (in and out may be the same).
inline std::uint32_t OpaquePixel(std::uint32_t v) {
  return (v & 0x0000ff00u) | (v >> 16 & 0xffu) | (v << 16 & 0xff0000u) | 0xff000000u;
}
inline void Opaque(const unsigned char* bgra, unsigned char* rgba, std::size_t pixels) {
  std::size_t i = 0;
  // Eight pixels at a time through locals, which the compiler turns into vector code.
  for (; i + 8 <= pixels; i += 8) {
    std::uint32_t v[8];
    std::memcpy(v, bgra + 4 * i, sizeof v);
    for (std::uint32_t& p : v) p = OpaquePixel(p);
    std::memcpy(rgba + 4 * i, v, sizeof v);
  }
  if (const std::size_t rest = pixels - i) {
    std::uint32_t v[8] = {};
    std::memcpy(v, bgra + 4 * i, 4 * rest);
    for (std::uint32_t& p : v) p = OpaquePixel(p);
    std::memcpy(rgba + 4 * i, v, 4 * rest);
  }
}

// 1 to 64 characters, only ASCII letters, digits, space, hyphen, full stop, at sign and underscore.
inline bool Plain(const std::string& s) {
  if (s.empty() || s.size() > 64) return false;
  for (const char c : s) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
                    c == '-' || c == '.' || c == '@' || c == '_';
    if (!ok) return false;
  }
  return true;
}

}  // namespace side

class SideWindows {
 public:
  // One cached picture per slot.
  struct Pic {
    std::uint32_t tex = 0;    // device texture, 0 none
    std::uint32_t seq = 0;    // picture sequence of the open object
    std::int32_t frame = -1;  // last frame counter uploaded, -1 none
    std::uint32_t width = 0, height = 0;
    int mapping = -1;                     // the picture object, read with positioned reads; -1 none
    const unsigned char* view = nullptr;  // never mapped: stays null
  };

  SideWindows() = default;
  // Ends the program and removes the control block and this process's picture objects.
  ~SideWindows();
  SideWindows(const SideWindows&) = delete;
  SideWindows& operator=(const SideWindows&) = delete;

  // Starts the program (data folder, server host, port, account) unless it runs or starting was given up; true
  // while it runs.
  bool Start(const std::string& dataDir, const std::string& host, int port, const std::string& account);
  // Whether the program still runs; an ended one is logged, stopped and never started again.
  bool Running();
  // Ends the program and clears the slots; the control block stays.
  void Stop();
  // Writes the text and a newline to the program's standard input; false when it does not run or the line
  // could not be written at once.
  bool Command(const std::string& text);
  // Per frame: the header, the pictures, the windows and their mouse events, text input for the focused slot.
  void Draw(SDL_Window* window);
  // Keyboard and text input for the focused slot; true when it took the event.
  bool Event(const SDL_Event& e);
  // Appends one event to a slot's ring.
  void Push(int slot, std::uint32_t type, std::int32_t x, std::int32_t y, std::uint32_t code);
  // Whether the slot is live now.
  bool Live(int slot);
  // Deletes the picture's texture, closes its object and resets it.
  void Drop(Pic& pic);

  Pic pics[side::kSlots];
  unsigned char* control = nullptr;  // the control block, mapped read-write
  int controlMapping = -1;           // its object
  int process = 0;                   // the program's process id, 0 none
  int job = 0;                       // the process group holding it, 0 none
  int pipe = -1;                     // write end of its standard input
  int focus = -1;                    // slot with the keyboard, -1 none
  int drag = -1;                     // slot dragged by its title bar, -1 none
  float dragOffset[2] = {0, 0};      // mouse position inside the window when the drag began
  bool hoveredLast[side::kSlots] = {};
  bool leftHeld[side::kSlots] = {};  // the left button went down inside the slot and is still held
  bool disabled = false;             // never start again in this run
  bool wantsText = false;            // the focused slot takes keyboard input
  int lastMouse[side::kSlots][2] = {};

 private:
  // The program ended (collected: its process was already reaped): logged, stopped, never started again.
  void End(bool collected);
};

}  // namespace ui
