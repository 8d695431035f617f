/*
 * Shows the windows of a separate program inside the client and passes input back to it. Start
 * checks the program's files, creates a shared memory block and launches the child. Each Draw then
 * publishes display size and heartbeat, copies the pictures of live slots into textures and turns
 * mouse actions into slot events, while Event forwards keys to the focused slot. Stop ends the
 * child but keeps the block for another Start; a failed start or a child that ends by itself sets
 * disabled, after which Start refuses.
 */
#include "ui/hud/SideWindows.h"

#include <SDL3/SDL.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "core/Log.h"
#include "imgui.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "platform/Shm.h"
#include "rhi/Device.h"

namespace ui {

namespace {

namespace fs = std::filesystem;
using side::Load32;
using side::SlotAt;
using side::Store32;

// The process id keeps clients running side by side apart. Draw builds its picture names from the
// same beginning, and the destructor finds them by it, so the spellings have to agree.
std::string BlockName() { return "/OVW_UI_" + std::to_string(plat::SelfPid()); }

// The picture copy, grown on demand (at most 4096 x 4096 x 4 bytes).
std::vector<unsigned char>& CopyBuffer() {
  // One buffer serves all slots in turn, so its content counts only until the next picture is
  // read.
  static std::vector<unsigned char> buf;
  return buf;
}

// The resolved path when it lies inside folder (resolved) and is a regular file owned by the user or root that
// neither group nor others may write; else "".
std::string Trusted(const std::string& path, const std::string& folder) {
  std::error_code ec;
  // Links are resolved before the comparison, so a link inside the folder that leads out of it
  // does not pass. The folder has to be resolved already for the prefixes to match.
  const std::string real = fs::canonical(path, ec).string();
  // The separator test stops a mere name prefix: for "/a/windows" the path "/a/windows2/x" is
  // turned down.
  if (ec || real.size() <= folder.size() + 1 || real.compare(0, folder.size(), folder) != 0 ||
      real[folder.size()] != '/')
    return "";
  const plat::FileInfo fi = plat::Stat(real);
  if (!fi.regular || (fi.owner != plat::UserId() && fi.owner != 0) || (fi.mode & 022) != 0) return "";
  return real;
}

// A pointer coordinate as an int (no mouse: 0).
int ToInt(float v) {
  // Limits the value first, because converting a float outside int's range is undefined. The
  // negated test also catches NaN, which gives 0, while a huge negative such as ImGui's -FLT_MAX
  // gives -1000000000.
  if (!(v > -1e9f)) return v < 0 ? -1000000000 : 0;
  return v < 1e9f ? static_cast<int>(v) : 1000000000;
}

std::uint32_t Dim(float v) { return v > 0 && v < 1e9f ? static_cast<std::uint32_t>(v) : 0; }

// The program's key number of a key, 0 for keys it is not told of.
std::uint32_t KeyCode(SDL_Keycode k) {
  // SDL's letter keys carry the lower-case ASCII values in one run, so C (99) becomes 65 + 2 = 67.
  if (k >= SDLK_A && k <= SDLK_Z) return 65 + static_cast<std::uint32_t>(k - SDLK_A);
  switch (k) {
    case SDLK_BACKSPACE: return 8;
    case SDLK_TAB: return 9;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return 13;
    case SDLK_ESCAPE: return 27;
    case SDLK_PAGEUP: return 33;
    case SDLK_PAGEDOWN: return 34;
    case SDLK_END: return 35;
    case SDLK_HOME: return 36;
    case SDLK_LEFT: return 37;
    case SDLK_UP: return 38;
    case SDLK_RIGHT: return 39;
    case SDLK_DOWN: return 40;
    case SDLK_DELETE: return 46;
    default: return 0;
  }
}

}  // namespace

SideWindows::~SideWindows() {
  // Comes before the unmapping, since Stop still writes to the slots in the block.
  Stop();
  if (control) plat::Unmap(control, side::kBlockBytes);
  control = nullptr;
  if (controlMapping >= 0) {
    // Shared memory outlives the process: the block and the pictures named after this process go with it.
    plat::Close(controlMapping);
    controlMapping = -1;
    const std::string name = BlockName();
    plat::ShmUnlink(name);
    // The underscore in the prefix keeps process 12 from removing the pictures of process 123.
    for (const std::string& n : plat::ShmNames(name + "_")) plat::ShmUnlink(n);
  }
}

bool SideWindows::Start(const std::string& dataDir, const std::string& host, int port, const std::string& account) {
  // A second call while the child runs changes nothing. Past this point each failure sets
  // disabled, so later calls give up at once instead of trying again.
  if (process) return true;
  if (disabled) return false;
  const char* sw = std::getenv("OVWIN");
  if (sw && sw[0] == '0') {
    disabled = true;
    return false;
  }
  std::error_code ec;
  const fs::path folderPath = fs::canonical(dataDir + "/windows", ec);
  // An empty string stands for a missing folder and leaves both paths below empty too, so one test
  // covers all three cases.
  const std::string folder = ec || !fs::is_directory(folderPath, ec) ? "" : folderPath.string();
  const std::string interp = folder.empty() ? "" : Trusted(folder + "/python/bin/python3", folder);
  const std::string script = folder.empty() ? "" : Trusted(folder + "/ovrn_windows.py", folder);
  if (interp.empty() || script.empty() || !side::Plain(account) || !side::Plain(host)) {
    core::Log("[windows] not started (no data/windows)");
    disabled = true;
    return false;
  }
  // Stop leaves the block mapped, so a start after it uses the same one again.
  if (!control) {
    const std::string name = BlockName();
    int err = 0;
    int fd = plat::ShmCreate(name, side::kBlockBytes, 0600, &err);
    if (fd < 0 && err == EEXIST) {
      // Left by an earlier process of this id.
      plat::ShmUnlink(name);
      fd = plat::ShmCreate(name, side::kBlockBytes, 0600);
    }
    unsigned char* at = fd >= 0 ? plat::MapShared(fd, side::kBlockBytes) : nullptr;
    if (!at) {
      // Creation may have worked and only the mapping failed; the name is then removed as well, or
      // it would outlast the process.
      if (fd >= 0) {
        plat::Close(fd);
        plat::ShmUnlink(name);
      }
      disabled = true;
      return false;
    }
    control = at;
    controlMapping = fd;
    // Written before the child is started, so it finds the mark and the version in place.
    std::memcpy(control, "OVUI", 4);
    Store32(control + 4, side::kVersion);
  }
  const std::string state = fs::path(plat::SelfExe()).parent_path().string() + "/window_state";
  fs::create_directory(state, ec);
  const std::vector<std::string> args = {interp,     script,
                                         "--pid",    std::to_string(plat::SelfPid()),
                                         "--server", host + ":" + std::to_string(port),
                                         "--user",   account,
                                         "--state",  state};
  // On POSIX, writing to a pipe nobody reads raises a signal that ends the process by default;
  // Command counts on getting Wrote::Closed back instead.
  plat::IgnoreBrokenPipes();
  plat::Child child;
  const int e = plat::StartChild(interp, args, folder, &child);
  if (e != 0) {
    if (e > 0) core::Log("[windows] could not start (%lu)", static_cast<unsigned long>(e));
    disabled = true;
    return false;
  }
  // One id in two roles: process is what Ended and Reap look at, job is the group that KillGroup
  // ends.
  process = child.pid;
  job = child.pid;
  pipe = child.input;
  core::Log("[windows] side windows started (pid %lu)", static_cast<unsigned long>(process));
  return true;
}

// With collected true the child has already been waited for, so process is cleared first and Stop
// does not reap that id again. After a closed pipe it is false and Stop does the reaping.
void SideWindows::End(bool collected) {
  if (collected) process = 0;
  core::Log("[windows] the window program ended");
  Stop();
  disabled = true;
}

bool SideWindows::Running() {
  if (!process) return false;
  if (plat::Ended(process)) {
    End(true);
    return false;
  }
  return true;
}

void SideWindows::Stop() {
  plat::Close(pipe);
  pipe = -1;
  // The group is ended before the reap below, so that call does not meet a child still at work.
  plat::KillGroup(job);
  job = 0;
  plat::Reap(process);
  process = 0;
  focus = drag = -1;
  wantsText = false;
  if (!control) return;
  for (int i = 0; i < side::kSlots; ++i) {
    // Wipes what the ended program left in the slot, so a later child begins with zeros.
    std::memset(SlotAt(control, i), 0, side::kSlotBytes);
    Drop(pics[i]);
    leftHeld[i] = hoveredLast[i] = false;
  }
}

// False means the caller cannot count on the text having arrived. A closed pipe also ends the side
// windows altogether through End.
bool SideWindows::Command(const std::string& text) {
  if (!process) return false;
  if (plat::Ended(process)) {
    End(true);
    return false;
  }
  const std::string line = text + "\n";
  switch (plat::WriteAll(pipe, line.data(), line.size())) {
    case plat::Wrote::All: return true;
    case plat::Wrote::Closed: End(false); return false;
    default: return false;  // a full pipe: the caller's fallback applies
  }
}

void SideWindows::Push(int slot, std::uint32_t type, std::int32_t x, std::int32_t y, std::uint32_t code) {
  // The range test lets callers pass a slot of -1, meaning none, without checking it themselves.
  if (control && slot >= 0 && slot < side::kSlots) side::PushEvent(SlotAt(control, slot), type, x, y, code);
}

bool SideWindows::Live(int slot) {
  return control && slot >= 0 && slot < side::kSlots && side::Live(side::ReadSlot(SlotAt(control, slot)), plat::Tick());
}

void SideWindows::Drop(Pic& pic) {
  // Textures belong to the device, so none is destroyed once rhi::g is gone.
  if (pic.tex && rhi::g) rhi::g->DestroyTexture(pic.tex);
  plat::Close(pic.mapping);
  // Draw takes a negative mapping to mean no picture, and this reset has to bring that state back.
  pic = Pic{};
}

void SideWindows::Draw(SDL_Window* window) {
  if (!control || !process) return;
  if (plat::Ended(process)) {
    End(true);
    return;
  }
  const ImGuiIO& io = ImGui::GetIO();
  const std::uint32_t dw = Dim(io.DisplaySize.x), dh = Dim(io.DisplaySize.y);
  const std::uint32_t now = plat::Tick();
  Store32(control + side::kDisplayW, dw);
  Store32(control + side::kDisplayH, dh);
  Store32(control + side::kHeartbeat, now);
  const bool clicked = ImGui::IsMouseClicked(0);
  const int pid = plat::SelfPid();
  bool seen[side::kSlots] = {};  // hovered or active this frame
  for (int i = 0; i < side::kSlots; ++i) {
    unsigned char* slot = SlotAt(control, i);
    // One copy serves the whole pass, so the size that is checked is also the size that is used,
    // even if the program writes to the slot meanwhile.
    const side::Slot s = side::ReadSlot(slot);
    Pic& pic = pics[i];
    if (!side::Live(s, now) || !rhi::g) {
      if (pic.mapping >= 0) Drop(pic);
      // A slot that goes away gives up its button, hover, focus and drag, so a window appearing
      // there later does not inherit them.
      leftHeld[i] = hoveredLast[i] = false;
      if (focus == i) focus = -1;
      if (drag == i) drag = -1;
      continue;
    }
    bool fresh = false, mapped = false;
    if (pic.mapping < 0 || pic.seq != s.seq || pic.width != s.width || pic.height != s.height) {
      // True only when there was no picture before. A new size or sequence number also reopens the
      // picture but must not pull the window to the front.
      fresh = pic.mapping < 0;
      Drop(pic);
      char name[64];
      std::snprintf(name, sizeof name, "/OVW_UI_%d_%d_%u", pid, i, s.seq);
      const int fd = plat::ShmOpenRead(name);
      // The object has to hold four bytes for each pixel. Until it does, the picture stays dropped
      // and the next Draw tries again.
      if (fd < 0 || plat::ShmSize(fd) < static_cast<std::int64_t>(s.width) * s.height * 4) {
        plat::Close(fd);
        continue;
      }
      rhi::TexDesc d;
      d.width = static_cast<int>(s.width);
      d.height = static_cast<int>(s.height);
      d.minLinear = d.magLinear = 1;
      d.wrap = 1;
      pic.tex = rhi::g->CreateTexture(d);
      pic.mapping = fd;
      pic.seq = s.seq;
      pic.width = s.width;
      pic.height = s.height;
      mapped = true;
    }
    const std::size_t pixels = static_cast<std::size_t>(s.width) * s.height;
    // An unchanged frame number leaves the texture as it is, which spares the copy and the upload.
    if (mapped || pic.frame != static_cast<std::int32_t>(s.frame)) {
      std::vector<unsigned char>& buf = CopyBuffer();
      if (buf.size() < pixels * 4) buf.resize(pixels * 4);
      // A positioned read, not a mapping: an object the program shrinks meanwhile cannot fault the client.
      if (!plat::ReadAt(pic.mapping, buf.data(), pixels * 4, 0)) {
        Drop(pic);
        continue;
      }
      side::Opaque(buf.data(), buf.data(), pixels);
      rhi::g->UpdateTexture(pic.tex, 0, static_cast<int>(s.width), static_cast<int>(s.height), buf.data(), 4);
      pic.frame = static_cast<std::int32_t>(s.frame);
    }
    std::int32_t x = s.x, y = s.y;
    side::Clamp(&x, &y, s.width, dw, dh);
    // Only a coordinate that the clamp moved is written back to the shared slot.
    if (x != s.x) Store32(slot + side::kX, static_cast<std::uint32_t>(x));
    if (y != s.y) Store32(slot + side::kY, static_cast<std::uint32_t>(y));
    const float w = static_cast<float>(s.width), h = static_cast<float>(s.height);

    char title[16];
    std::snprintf(title, sizeof title, "##side%d", i);
    ImGui::SetNextWindowPos(ImVec2(static_cast<float>(x), static_cast<float>(y)), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(w, h), ImGuiCond_Always);
    if (fresh) ImGui::SetNextWindowFocus();
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    // ImGui's default minimum is larger and would stretch the window of a very small picture.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(8, 8));
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse |
                                   ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings |
                                   ImGuiWindowFlags_NoNav;
    if (ImGui::Begin(title, nullptr, flags)) {
      const ImVec2 o = ImGui::GetWindowPos();
      ImGui::GetWindowDrawList()->AddImage(static_cast<ImTextureID>(rhi::g->NativeTexture(pic.tex)), o,
                                           ImVec2(o.x + w, o.y + h), ImVec2(0, 0), ImVec2(1, 1));
      ImGui::SetCursorPos(ImVec2(0, 0));
      // Covers the whole picture, so ImGui gives this window the presses and keeps the item active
      // while a button is held outside it.
      ImGui::InvisibleButton("m", ImVec2(w, h), ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
      const bool hovered = ImGui::IsItemHovered(), active = ImGui::IsItemActive();
      const int mx = ToInt(io.MousePos.x - static_cast<float>(x)), my = ToInt(io.MousePos.y - static_cast<float>(y));
      if (hovered) {
        if (ImGui::IsMouseClicked(0)) {
          // The window losing the focus is told before the click reaches the new one.
          if (focus >= 0 && focus != i) Push(focus, side::kFocusLost, 0, 0, 0);
          focus = i;
          if (my >= 0 && my < s.title) {
            // The right end of the title strip, a square as wide as the strip is high, is the
            // close box. With width 300 and title 20, mx 279 starts a drag and 280 closes.
            if (static_cast<std::int64_t>(mx) < static_cast<std::int64_t>(s.width) - s.title) {
              drag = i;
              dragOffset[0] = static_cast<float>(mx);
              dragOffset[1] = static_cast<float>(my);
            } else {
              Push(i, side::kCloseBox, 0, 0, 0);
            }
          } else {
            Push(i, side::kLeftDown, mx, my, io.MouseClickedCount[0] >= 2 ? 2 : 1);
            leftHeld[i] = true;
          }
        }
        if (ImGui::IsMouseClicked(1)) Push(i, side::kRightDown, mx, my, 0);
        if (ImGui::IsMouseReleased(1)) Push(i, side::kRightUp, mx, my, 0);
        // One notch is 120. A turn the other way travels as the unsigned form of -120, 4294967176.
        if (io.MouseWheel != 0) Push(i, side::kWheel, mx, my, static_cast<std::uint32_t>(ToInt(io.MouseWheel * 120)));
      }
      if (drag == i) {
        if (ImGui::IsMouseDown(0)) {
          // Subtracting the grab point keeps the same spot under the pointer. The new place is
          // picked up, and clamped, when the slot is next read.
          Store32(slot + side::kX, static_cast<std::uint32_t>(ToInt(io.MousePos.x - dragOffset[0])));
          Store32(slot + side::kY, static_cast<std::uint32_t>(ToInt(io.MousePos.y - dragOffset[1])));
        } else {
          drag = -1;
        }
      } else if ((hovered || leftHeld[i]) && (mx != lastMouse[i][0] || my != lastMouse[i][1])) {
        // Remembered so that a resting mouse sends nothing. While the left button is held, moves
        // outside the picture are reported as well.
        lastMouse[i][0] = mx;
        lastMouse[i][1] = my;
        Push(i, side::kMove, mx, my, leftHeld[i] ? 1 : 0);
      }
      // Stands outside the hover test, so a release beyond the picture still reaches the program
      // that saw the press.
      if (leftHeld[i] && !ImGui::IsMouseDown(0)) {
        leftHeld[i] = false;
        Push(i, side::kLeftUp, mx, my, 0);
      }
      // Waits until the item is no longer active, so pulling a held button over the edge does not
      // count as leaving.
      if (hoveredLast[i] && !hovered && !active) Push(i, side::kLeave, 0, 0, 0);
      hoveredLast[i] = seen[i] = hovered || active;
    }
    ImGui::End();
    ImGui::PopStyleVar(3);
  }

  // A click on another side window has already moved focus to a slot that was seen, so this
  // catches clicks anywhere else.
  if (focus >= 0 && clicked && !seen[focus]) {
    Push(focus, side::kFocusLost, 0, 0, 0);
    focus = -1;
  }
  if (focus < 0) {
    Store32(control + side::kFocus, 0);
    wantsText = false;
    return;
  }
  // Stored as slot plus one because 0 means no focus: slot 2 is written as 3.
  Store32(control + side::kFocus, static_cast<std::uint32_t>(focus + 1));
  if (Load32(SlotAt(control, focus) + side::kKeys) != 0) {
    if (window && !SDL_TextInputActive(window)) SDL_StartTextInput(window);
    wantsText = true;
    return;
  }
  wantsText = false;
}

bool SideWindows::Event(const SDL_Event& e) {
  if (focus < 0 || !control) return false;
  const side::Slot s = side::ReadSlot(SlotAt(control, focus));
  // Checked again here because the slot may have changed since the last Draw; keys it does not
  // want stay with the caller.
  if (!side::Live(s, plat::Tick()) || s.keys == 0) return false;
  if (e.type == SDL_EVENT_TEXT_INPUT) {
    const char* p = e.text.text;
    std::size_t left = p ? std::strlen(p) : 0;
    while (left > 0) {
      // Moves p and left past one code point, so a text of several characters becomes one event
      // each. Control characters below 32 are left out.
      const Uint32 c = SDL_StepUTF8(&p, &left);
      if (c >= 32) Push(focus, side::kChar, 0, 0, c);
    }
    return true;
  }
  if (e.type != SDL_EVENT_KEY_DOWN && e.type != SDL_EVENT_KEY_UP) return false;
  const SDL_Keycode k = e.key.key;
  if (k >= SDLK_F1 && k <= SDLK_F12) return false;  // the shell's keys
  const bool down = e.type == SDL_EVENT_KEY_DOWN;
  // Keys without a number send nothing, yet the true at the end still reports them as taken.
  if (const std::uint32_t code = KeyCode(k)) {
    // The modifiers share one word with the key, so Ctrl+C is sent as 67 combined with kCtrl.
    const std::uint32_t mods =
        ((e.key.mod & SDL_KMOD_SHIFT) ? side::kShift : 0u) | ((e.key.mod & SDL_KMOD_CTRL) ? side::kCtrl : 0u);
    Push(focus, down ? side::kKeyDown : side::kKeyUp, 0, 0, code | mods);
  }
  // The program gets the key itself first and then the loss of focus; later keys go back to the
  // caller.
  if (down && k == SDLK_ESCAPE) {
    Push(focus, side::kFocusLost, 0, 0, 0);
    focus = -1;
  }
  return true;
}

}  // namespace ui
