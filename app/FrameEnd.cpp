/*
 * Closes a frame: EndFrame renders the interface, takes the pictures that are due, swaps the
 * window and waits out the frame cap. Pictures come after the render and before the swap, so they
 * hold the finished frame. ShotSchedule decides the scripted ones and PlayerShot serves the key's
 * request; both write through WriteShot. A scripted one-shot also stops the loop through
 * s.running.
 */
#include "app/FrameEnd.h"

#include <SDL3/SDL.h>

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "app/DisplayLoss.h"
#include "app/Shell.h"
#include "core/Log.h"
#include "imgui.h"
#include "imgui_impl_opengl3.h"
#include "platform/Files.h"
#include "rhi/Device.h"

namespace app {

ShotSchedule::ShotSchedule(std::string path, int frames, double every)
    : path_(std::move(path)), frames_(frames < 1 ? 1 : frames), every_(every) {}

std::string ShotSchedule::Pass(double now) {
  // Only the pass numbered frames_ matches, so later passes give nothing and the shot is taken
  // once.
  if (OneShot()) return ++passes_ == frames_ ? path_ : std::string();
  if (Periodic() && now >= next_) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "_%03d.png", index_++);
    // Counted from now, not from the old mark: after a long stall one shot is taken, not a burst
    // to catch up.
    next_ = now + every_;
    return path_ + suffix;
  }
  return {};
}

int CapSleepMs(std::uint64_t freq, int cap, std::uint64_t elapsed) {
  if (cap < 1 || freq == 0) return -1;
  std::uint64_t period = freq / static_cast<std::uint64_t>(cap);
  if (elapsed >= period) return -1;
  std::uint64_t ms = (period - elapsed) * 1000 / freq;
  // Sleeps one millisecond short, as a sleep may overrun; Wait spins out the rest. With freq
  // 1000000, cap 60 and elapsed 10000, the period is 16666, 6 ms remain and 5 is returned.
  return ms >= 2 ? static_cast<int>(ms - 1) : 0;
}

void FramePacer::Start() { last_ = SDL_GetPerformanceCounter(); }

void FramePacer::Wait(int cap) {
  if (cap >= 1) {
    std::uint64_t freq = SDL_GetPerformanceFrequency();
    std::uint64_t period = freq / static_cast<std::uint64_t>(cap);
    int ms = CapSleepMs(freq, cap, SDL_GetPerformanceCounter() - last_);
    if (ms >= 0) {
      if (ms > 0) SDL_Delay(static_cast<Uint32>(ms));
      while (SDL_GetPerformanceCounter() - last_ < period) {}
    }
  }
  // Marked even without a cap and after a late frame, so the next wait never tries to make up lost
  // time.
  last_ = SDL_GetPerformanceCounter();
}

std::string ShotName(const std::string& base, const std::string& stamped) {
  std::error_code ec;
  // An error from exists() counts as a free name, which also ends the loop below.
  if (!std::filesystem::exists(base + stamped, ec)) return stamped;
  std::string stem = stamped;
  std::string ext;
  std::size_t dot = stamped.rfind(".png");
  if (dot != std::string::npos) {
    stem = stamped.substr(0, dot);
    ext = stamped.substr(dot);
  }
  for (int n = 2;; ++n) {
    std::string name = stem + "_" + std::to_string(n) + ext;
    if (!std::filesystem::exists(base + name, ec)) return name;
  }
}

bool WriteShot(const std::string& path, int w, int h, bool opaque) {
  if (!rhi::g || w <= 0 || h <= 0) return false;
  std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4, 0);
  rhi::g->ReadPixels(0, 0, 0, w, h, px.data());
  if (opaque)
    for (std::size_t i = 3; i < px.size(); i += 4) px[i] = 255;
  std::vector<std::uint8_t> png = EncodePng(px, w, h);
  if (png.empty()) return false;
  // Written beside its place and moved there whole, so that no one reads a half-written picture under its name.
  const std::string part = path + ".part";
  std::FILE* f = std::fopen(part.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
  // fclose comes first in the condition so the file is closed even after a short write; it can
  // itself fail when the last buffered bytes are flushed.
  ok = std::fclose(f) == 0 && ok;
  if (ok) ok = plat::Move(part, path);
  if (!ok) plat::RemoveFile(part);
  return ok;
}

namespace {

// The player's screenshot (the Print Screen key), told in the chat while in the world.
void PlayerShot(Shell& s) {
  std::error_code ec;
  std::filesystem::create_directories(s.base + "Screenshots", ec);
  char stamp[64] = {};
  std::time_t tt = std::time(nullptr);
  std::tm lt{};
  localtime_r(&tt, &lt);
  std::strftime(stamp, sizeof stamp, "Screenshots/ovw_%Y%m%d_%H%M%S.png", &lt);
  const std::string name = ShotName(s.base, stamp);
  const bool ok = WriteShot(s.base + name, s.w, s.h, true);
  core::Log("Screenshot %s: %s", ok ? "saved" : "failed", (s.base + name).c_str());
  if (s.inWorld) s.session.world.PostSystem("", ok ? "Screenshot saved: " + name : "Screenshot could not be saved");
}

}  // namespace

void EndFrame(Shell& s) {
  if (s.classic) ui::DrawFrames();
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  const std::string due = s.shots.Pass(s.now);
  // When the one-shot is due on this pass it goes alone, and the player's request stays set.
  if (s.shotRequest && !(s.shots.OneShot() && !due.empty())) {
    PlayerShot(s);
    s.shotRequest = false;
  }
  if (!due.empty()) {
    if (WriteShot(due, s.w, s.h, false)) {
      core::Log("Screenshot saved: %s", due.c_str());
    } else {
      core::Log("Screenshot failed: %s", due.c_str());
      if (s.shots.OneShot()) s.exitCode = 1;
    }
    if (s.shots.OneShot()) s.running = false;
  }
  // After a lost X connection nothing may touch the window, but the pacing still runs.
  if (!DisplayLost()) SDL_GL_SwapWindow(s.window);
  s.pacer.Wait(s.frameCap);
}

}  // namespace app
