// Start-up time, idle login-screen frame time and peak memory of the real
// program, each against a bare SDL3 + OpenGL + Dear ImGui program that opens
// the same window, draws a small panel and writes the same screenshot.
// Needs a display (run under Xvfb).
#include <SDL3/SDL.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "imgui.h"
#include "imgui_impl_opengl3.h"
#include "imgui_impl_sdl3.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace fs = std::filesystem;

namespace {

constexpr int kW = 1280, kH = 800;

// The bare program: one hidden window, `frames` frames, a screenshot on the last.
[[noreturn]] void Bare(int frames, const std::string& shot) {
  if (!SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS)) _exit(2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_Window* win = SDL_CreateWindow("bare", kW, kH, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  SDL_GLContext gl = win ? SDL_GL_CreateContext(win) : nullptr;
  if (!gl) _exit(3);
  SDL_GL_MakeCurrent(win, gl);
  SDL_GL_SetSwapInterval(1);
  using ClearFn = void (*)(unsigned);
  using ClearColorFn = void (*)(float, float, float, float);
  using ReadFn = void (*)(int, int, int, int, unsigned, unsigned, void*);
  auto clear = reinterpret_cast<ClearFn>(SDL_GL_GetProcAddress("glClear"));
  auto clearColor = reinterpret_cast<ClearColorFn>(SDL_GL_GetProcAddress("glClearColor"));
  auto readPixels = reinterpret_cast<ReadFn>(SDL_GL_GetProcAddress("glReadPixels"));
  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;
  const char* font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (std::FILE* f = std::fopen(font, "rb")) {
    std::fclose(f);
    ImGui::GetIO().Fonts->AddFontFromFileTTF(font, 18);
  }
  ImGui_ImplSDL3_InitForOpenGL(win, gl);
  ImGui_ImplOpenGL3_Init("#version 330");
  char text[64] = "127.0.0.1";
  for (int i = 1; i <= frames; ++i) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) ImGui_ImplSDL3_ProcessEvent(&e);
    clearColor(0.02f, 0.03f, 0.06f, 1.0f);
    clear(0x4000 | 0x100);
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL3_NewFrame();
    ImGui::NewFrame();
    ImGui::Begin("The Orvane Wars");
    ImGui::InputText("Server", text, sizeof text);
    ImGui::Button("Log in");
    ImGui::End();
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    if (i == frames) {
      std::vector<unsigned char> px(static_cast<std::size_t>(kW) * kH * 4);
      readPixels(0, 0, kW, kH, 0x1908, 0x1401, px.data());
      stbi_flip_vertically_on_write(1);
      int len = 0;
      unsigned char* png = stbi_write_png_to_mem(px.data(), kW * 4, kW, kH, 4, &len);
      if (std::FILE* f = std::fopen(shot.c_str(), "wb")) {
        std::fwrite(png, 1, static_cast<std::size_t>(len), f);
        std::fclose(f);
      }
      STBIW_FREE(png);
    }
    SDL_GL_SwapWindow(win);
  }
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL3_Shutdown();
  ImGui::DestroyContext();
  SDL_GL_DestroyContext(gl);
  SDL_DestroyWindow(win);
  SDL_Quit();
  _exit(0);
}

struct Result {
  double seconds = 0;
  long maxRssKb = 0;
  bool ok = false;
};

// Runs the program (or, with an empty exe, the bare one) for `frames` frames.
Result Spawn(const std::string& dir, const std::string& exe, int frames) {
  std::string shot = dir + "bench.png";
  auto t0 = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    if (exe.empty()) Bare(frames, shot);
    std::string n = std::to_string(frames);
    execl(exe.c_str(), exe.c_str(), "--noupdate", "--hidden", "--size", "1280x800", "--screenshot", shot.c_str(),
          "--frames", n.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage ru{};
  wait4(pid, &status, 0, &ru);
  Result r;
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  r.maxRssKb = ru.ru_maxrss;
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return r;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void BM_ProgramAgainstBare(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("needs a display (run under Xvfb)");
    for (auto _ : state) {}
    return;
  }
  fs::path dir = fs::temp_directory_path() / "ovrn_bench" / "prog";
  fs::remove_all(dir.parent_path());
  fs::create_directories(dir);
  fs::copy_file(OVRN_EXE, dir / "ovrn");
  const std::string d = dir.string() + "/";
  const std::string exe = d + "ovrn";
  const int reps = 3, frames = 31, bareFrames = 301;

  std::vector<double> startO, startB, frameO, frameB;
  long rss = 0;
  bool ok = true;
  for (auto _ : state) {
    for (int i = 0; i < reps; ++i) {
      Result o1 = Spawn(d, exe, 1), b1 = Spawn(d, "", 1);
      Result on = Spawn(d, exe, frames), bn = Spawn(d, "", bareFrames);
      ok = ok && o1.ok && b1.ok && on.ok && bn.ok;
      startO.push_back(o1.seconds);
      startB.push_back(b1.seconds);
      frameO.push_back((on.seconds - o1.seconds) / (frames - 1));
      frameB.push_back((bn.seconds - b1.seconds) / (bareFrames - 1));
      rss = std::max(rss, on.maxRssKb);
    }
  }
  if (!ok) state.SkipWithError("a run failed");
  double so = Median(startO), sb = Median(startB), fo = Median(frameO), fb = Median(frameB);
  state.counters["startup_ms"] = so * 1000;
  state.counters["bare_startup_ms"] = sb * 1000;
  state.counters["frame_ms"] = fo * 1000;
  state.counters["bare_frame_ms"] = fb * 1000;
  state.counters["peak_rss_mb"] = static_cast<double>(rss) / 1024.0;
  std::printf("start-up to first presented frame: %.0f ms, bare %.0f ms, ratio %.2f (goal 2)\n", so * 1000, sb * 1000,
              sb > 0 ? so / sb : 0);
  std::printf("idle login-screen frame: %.2f ms, bare %.2f ms, ratio %.2f (goal 1.5)\n", fo * 1000, fb * 1000,
              fb > 0 ? fo / fb : 0);
  std::printf("peak memory of the idle program: %.1f MB\n", static_cast<double>(rss) / 1024.0);
}

BENCHMARK(BM_ProgramAgainstBare)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
