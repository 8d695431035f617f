// The wizard's preview figure step (turn, light, cull, depth sort, append) for a 5,000-triangle body, per frame,
// against a bare append of the same 5,000 triangles to a draw list in the same iterations; printed as their ratio
// and as the step's time (goal: within 1 ms).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/Figures.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "ui/login/PreviewBody.h"
#include "ui/login/PreviewFigure.h"

namespace {

using Clock = std::chrono::steady_clock;

// A closed body of 50 x 50 quads (5,000 triangles) on a stretched sphere, 1.8 units tall, in seven part bands.
ui::PreviewBody Body() {
  ui::PreviewBody b;
  const int n = 50;
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j) {
      const float th = 3.14159265f * static_cast<float>(i) / n, ph = 6.2831853f * static_cast<float>(j) / n;
      const float nx = std::sin(th) * std::cos(ph), ny = std::cos(th), nz = std::sin(th) * std::sin(ph);
      for (float f : {0.3f * nx, 0.9f + 0.9f * ny, 0.2f * nz, nx, ny, nz}) b.verts.push_back(f);
      b.parts.push_back(static_cast<std::uint8_t>(i * 7 / (n + 1)));
    }
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const auto v = [&](int a, int c) { return static_cast<std::uint16_t>(a * (n + 1) + c); };
      for (std::uint16_t k : {v(i, j), v(i + 1, j), v(i + 1, j + 1), v(i, j), v(i + 1, j + 1), v(i, j + 1)})
        b.tris.push_back(k);
    }
  b.height = 1.8f;
  return b;
}

void BM_FigureStepAgainstBareAppend(benchmark::State& state) {
  ImGuiContext* ctx = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.DisplaySize = ImVec2(1280, 800);
#if IMGUI_VERSION_NUM >= 19200
  io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
#else
  io.Fonts->Build();
#endif
  ImGui::NewFrame();
  ImDrawList dl(ImGui::GetDrawListSharedData());
  const ui::PreviewBody body = Body();
  const std::uint32_t colours[7] = {0xC98F6B, 0x3F2A1E, 0x3A5F9E, 0x23262B, 0x1A1A1A, 0xEBEBE6, 0x334D73};
  ui::FigureScratch scratch;
  // The bare append writes every triangle of the body, already on the screen, in list order.
  ui::ProjectFigure(body, colours, 0.4f, 640, 400, 300, scratch);
  const std::vector<ui::FigureVert> screen = scratch.verts;
  const ImVec2 uv = dl._Data->TexUvWhitePixel;

  double stepMs = 0, bareMs = 0, worstMs = 0;
  float yaw = 0.4f;
  for (auto _ : state) {
    dl._ResetForNewFrame();
    dl.PushClipRectFullScreen();
    auto t0 = Clock::now();
    dl.PrimReserve(static_cast<int>(body.tris.size()), static_cast<int>(body.tris.size()));
    for (std::uint16_t v : body.tris) {
      dl.PrimWriteIdx(static_cast<ImDrawIdx>(dl._VtxCurrentIdx));
      dl.PrimWriteVtx(ImVec2(screen[v].x, screen[v].y), uv, screen[v].col);
    }
    benchmark::DoNotOptimize(dl.VtxBuffer.Data);
    bareMs += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();

    dl._ResetForNewFrame();
    dl.PushClipRectFullScreen();
    yaw += 0.0075f;
    t0 = Clock::now();
    ui::ProjectFigure(body, colours, yaw, 640, 400, 300, scratch);
    ui::AppendFigure(&dl, scratch);
    benchmark::DoNotOptimize(dl.VtxBuffer.Data);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    stepMs += ms;
    worstMs = std::max(worstMs, ms);
  }
  dl._ClearFreeMemory();
  ImGui::EndFrame();
  ImGui::DestroyContext(ctx);
  const double n = static_cast<double>(state.iterations());
  state.counters["step_ms"] = stepMs / n;
  state.counters["bare_ms"] = bareMs / n;
  state.counters["ratio"] = stepMs / bareMs;
  state.counters["worst_ms"] = worstMs;
}
BENCHMARK(BM_FigureStepAgainstBareAppend)->Unit(benchmark::kMillisecond)->MinTime(2.0);
}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, double> figures;
  if (!bench::RunFigures(argc, argv, figures)) return 1;
  if (figures.count("ratio"))
    std::printf(
        "Wizard figure: the step for a 5,000-triangle body takes %.3f ms a frame (worst %.3f; goal: within 1 ms), "
        "%.2fx a bare append of the same triangles to a draw list (%.3f ms)\n",
        figures["step_ms"], figures["worst_ms"], figures["ratio"], figures["bare_ms"]);
  benchmark::Shutdown();
  return 0;
}

// Dear ImGui is built with its test-engine hooks on; the benchmark has no use for them.
void ImGuiTestEngineHook_ItemAdd(ImGuiContext*, ImGuiID, const ImRect&, const ImGuiLastItemData*) {}
void ImGuiTestEngineHook_ItemInfo(ImGuiContext*, ImGuiID, const char*, ImGuiItemStatusFlags) {}
void ImGuiTestEngineHook_Log(ImGuiContext*, const char*, ...) {}
const char* ImGuiTestEngine_FindItemDebugLabel(ImGuiContext*, ImGuiID) { return ""; }
