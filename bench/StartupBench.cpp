// Start-up time, idle login-screen frame time, heap allocations per idle frame and peak memory of the real
// program, against bare SDL3 + OpenGL + Dear ImGui programs that open the same window, draw a small panel and write
// the same screenshot: one draws straight into the window, the other first does the program's post-processing work
// for an empty scene in plain OpenGL (HDR float target of the window's size with 4x MSAA, its resolve, the bloom
// passes and the tone map). Needs a display (run under Xvfb).
#include <SDL3/SDL.h>
#include <SDL3/SDL_opengl.h>
#include <benchmark/benchmark.h>
#include <cxxabi.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/FrameEnd.h"
#include "imgui.h"
#include "imgui_impl_opengl3.h"
#include "imgui_impl_sdl3.h"
#include "render/base/PostFX.h"
#include "render/base/Shader.h"

namespace fs = std::filesystem;

namespace {

// Must agree with the "1280x800" that Spawn passes to the real program, or the two sides would
// draw different numbers of pixels.
constexpr int kW = 1280, kH = 800;

// The program's own post-processing shaders run here as it runs them on the login screen (bloom on, the classic
// look).
using render::kBlurFS;
using render::kBrightFS;
using render::kFullscreenVS;
using render::kTonemapFS;

// The OpenGL 3.3 calls the post-processing needs beyond GL 1.1.
struct Gl {
  PFNGLGENFRAMEBUFFERSPROC GenFramebuffers;
  PFNGLBINDFRAMEBUFFERPROC BindFramebuffer;
  PFNGLFRAMEBUFFERTEXTURE2DPROC FramebufferTexture2D;
  PFNGLFRAMEBUFFERRENDERBUFFERPROC FramebufferRenderbuffer;
  PFNGLCHECKFRAMEBUFFERSTATUSPROC CheckFramebufferStatus;
  PFNGLGENRENDERBUFFERSPROC GenRenderbuffers;
  PFNGLBINDRENDERBUFFERPROC BindRenderbuffer;
  PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC RenderbufferStorageMultisample;
  PFNGLBLITFRAMEBUFFERPROC BlitFramebuffer;
  PFNGLCREATESHADERPROC CreateShader;
  PFNGLSHADERSOURCEPROC ShaderSource;
  PFNGLCOMPILESHADERPROC CompileShader;
  PFNGLCREATEPROGRAMPROC CreateProgram;
  PFNGLATTACHSHADERPROC AttachShader;
  PFNGLLINKPROGRAMPROC LinkProgram;
  PFNGLGETPROGRAMIVPROC GetProgramiv;
  PFNGLUSEPROGRAMPROC UseProgram;
  PFNGLGETUNIFORMLOCATIONPROC GetUniformLocation;
  PFNGLUNIFORM1IPROC Uniform1i;
  PFNGLUNIFORM1FPROC Uniform1f;
  PFNGLUNIFORM2FPROC Uniform2f;
  PFNGLACTIVETEXTUREPROC ActiveTexture;
  PFNGLGENVERTEXARRAYSPROC GenVertexArrays;
  PFNGLBINDVERTEXARRAYPROC BindVertexArray;
  // The GL 1.1 functions are fetched by name as well, so that this code calls everything through
  // the one table.
  void(APIENTRY* GenTextures)(GLsizei, GLuint*);
  void(APIENTRY* BindTexture)(GLenum, GLuint);
  void(APIENTRY* TexImage2D)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*);
  void(APIENTRY* TexParameteri)(GLenum, GLenum, GLint);
  void(APIENTRY* Viewport)(GLint, GLint, GLsizei, GLsizei);
  void(APIENTRY* Disable)(GLenum);
  void(APIENTRY* DrawArrays)(GLenum, GLint, GLsizei);
  void(APIENTRY* Clear)(GLbitfield);
  void(APIENTRY* ClearColor)(GLfloat, GLfloat, GLfloat, GLfloat);
  void(APIENTRY* ReadPixels)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*);

  // Needs a current GL context. It goes on after a failed lookup and returns false if one or more
  // of the pointers came back null.
  bool Load() {
    bool ok = true;
    // Takes the target type from the field itself, so a field's declaration is the one place where
    // its signature is written.
    auto get = [&ok](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(SDL_GL_GetProcAddress(name));
      ok = ok && fn;
    };
    get(GenFramebuffers, "glGenFramebuffers");
    get(BindFramebuffer, "glBindFramebuffer");
    get(FramebufferTexture2D, "glFramebufferTexture2D");
    get(FramebufferRenderbuffer, "glFramebufferRenderbuffer");
    get(CheckFramebufferStatus, "glCheckFramebufferStatus");
    get(GenRenderbuffers, "glGenRenderbuffers");
    get(BindRenderbuffer, "glBindRenderbuffer");
    get(RenderbufferStorageMultisample, "glRenderbufferStorageMultisample");
    get(BlitFramebuffer, "glBlitFramebuffer");
    get(CreateShader, "glCreateShader");
    get(ShaderSource, "glShaderSource");
    get(CompileShader, "glCompileShader");
    get(CreateProgram, "glCreateProgram");
    get(AttachShader, "glAttachShader");
    get(LinkProgram, "glLinkProgram");
    get(GetProgramiv, "glGetProgramiv");
    get(UseProgram, "glUseProgram");
    get(GetUniformLocation, "glGetUniformLocation");
    get(Uniform1i, "glUniform1i");
    get(Uniform1f, "glUniform1f");
    get(Uniform2f, "glUniform2f");
    get(ActiveTexture, "glActiveTexture");
    get(GenVertexArrays, "glGenVertexArrays");
    get(BindVertexArray, "glBindVertexArray");
    get(GenTextures, "glGenTextures");
    get(BindTexture, "glBindTexture");
    get(TexImage2D, "glTexImage2D");
    get(TexParameteri, "glTexParameteri");
    get(Viewport, "glViewport");
    get(Disable, "glDisable");
    get(DrawArrays, "glDrawArrays");
    get(Clear, "glClear");
    get(ClearColor, "glClearColor");
    get(ReadPixels, "glReadPixels");
    return ok;
  }

  // Links the shared fullscreen vertex shader with the given fragment shader. Compile results are
  // not queried separately: a shader that does not compile makes the link fail, and the caller
  // then gets 0. The parameter `fs` hides the namespace alias of that name here.
  GLuint Program(const char* fs) {
    GLuint p = CreateProgram();
    const char* srcs[2] = {kFullscreenVS, fs};
    const GLenum kinds[2] = {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER};
    for (int i = 0; i < 2; ++i) {
      GLuint s = CreateShader(kinds[i]);
      ShaderSource(s, 1, &srcs[i], nullptr);
      CompileShader(s);
      AttachShader(p, s);
    }
    LinkProgram(p);
    GLint linked = 0;
    GetProgramiv(p, GL_LINK_STATUS, &linked);
    return linked ? p : 0;
  }

  // `format` is the storage format on the GPU, while the pixels handed in are RGBA in the given
  // `type`. Null pixels reserve storage without filling it, as the render targets need. The new
  // texture stays bound to the active unit.
  GLuint Texture(int w, int h, GLint format, GLenum type, GLint filter, const void* pixels) {
    GLuint t = 0;
    GenTextures(1, &t);
    BindTexture(GL_TEXTURE_2D, t);
    TexImage2D(GL_TEXTURE_2D, 0, format, w, h, 0, GL_RGBA, type, pixels);
    // There is one level and no mipmaps, so the minifying filter has to be set: GL's default
    // expects mipmaps and would leave the texture incomplete.
    TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    // Clamping keeps samples taken past the border from wrapping round to the opposite edge, which
    // would let light bleed across the picture while blurring.
    TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
  }

  // Wraps a texture in a framebuffer without depth, enough for the fullscreen passes. The new
  // framebuffer stays bound on return.
  GLuint Target(GLuint tex) {
    GLuint f = 0;
    GenFramebuffers(1, &f);
    BindFramebuffer(GL_FRAMEBUFFER, f);
    FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    return f;
  }
};

// The program's post-processing chain for an empty scene, in plain OpenGL: targets made once, then per frame the
// scene target cleared, resolved, bright-passed and blurred at half size, and tone-mapped into the window.
struct Post {
  Gl gl{};
  int hw = kW / 2, hh = kH / 2;
  GLuint scene = 0, hdrTex = 0, hdr = 0, bloomATex = 0, bloomA = 0, bloomBTex = 0, bloomB = 0;
  // One-pixel textures for the two tone-map inputs that this chain does not compute, and a vertex
  // array without attributes, because the core profile refuses to draw with none bound.
  GLuint white = 0, black = 0, vao = 0;
  GLuint bright = 0, blur = 0, tonemap = 0;
  GLint brightScene = -1, brightThreshold = -1, blurSrc = -1, blurDir = -1;

  // Runs once, with the context current, before the first Begin(). It returns false when a GL
  // function is missing, the scene target is incomplete or one of the three programs does not
  // link; Bare then exits with code 4.
  bool Init() {
    if (!gl.Load()) return false;
    GLuint rb[2] = {};
    gl.GenRenderbuffers(2, rb);
    gl.BindRenderbuffer(GL_RENDERBUFFER, rb[0]);
    // The colour and depth buffers must have the same sample count, or the framebuffer would not
    // be complete.
    gl.RenderbufferStorageMultisample(GL_RENDERBUFFER, 4, GL_RGBA16F, kW, kH);
    gl.BindRenderbuffer(GL_RENDERBUFFER, rb[1]);
    gl.RenderbufferStorageMultisample(GL_RENDERBUFFER, 4, GL_DEPTH_COMPONENT24, kW, kH);
    gl.GenFramebuffers(1, &scene);
    gl.BindFramebuffer(GL_FRAMEBUFFER, scene);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb[0]);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rb[1]);
    if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
    hdrTex = gl.Texture(kW, kH, GL_RGBA16F, GL_FLOAT, GL_LINEAR, nullptr);
    hdr = gl.Target(hdrTex);
    bloomATex = gl.Texture(hw, hh, GL_RGBA16F, GL_FLOAT, GL_LINEAR, nullptr);
    bloomA = gl.Target(bloomATex);
    bloomBTex = gl.Texture(hw, hh, GL_RGBA16F, GL_FLOAT, GL_LINEAR, nullptr);
    bloomB = gl.Target(bloomBTex);
    const unsigned char w[4] = {255, 255, 255, 255}, b[4] = {0, 0, 0, 255};
    white = gl.Texture(1, 1, GL_RGBA8, GL_UNSIGNED_BYTE, GL_NEAREST, w);
    black = gl.Texture(1, 1, GL_RGBA8, GL_UNSIGNED_BYTE, GL_NEAREST, b);
    gl.GenVertexArrays(1, &vao);
    bright = gl.Program(kBrightFS);
    blur = gl.Program(kBlurFS);
    tonemap = gl.Program(kTonemapFS);
    if (!bright || !blur || !tonemap) return false;
    brightScene = gl.GetUniformLocation(bright, "uScene");
    brightThreshold = gl.GetUniformLocation(bright, "uThreshold");
    blurSrc = gl.GetUniformLocation(blur, "uSrc");
    blurDir = gl.GetUniformLocation(blur, "uDir");
    // Uniform calls act on the program in use, so it is bound first. These values stay with the
    // program, and End() need not set them again each frame.
    gl.UseProgram(tonemap);
    // The position in this list is the texture unit, 0 to 3, and must match the order of `texs` in
    // End().
    const char* units[4] = {"uScene", "uBloom", "uAo", "uShafts"};
    for (int i = 0; i < 4; ++i) gl.Uniform1i(gl.GetUniformLocation(tonemap, units[i]), i);
    gl.Uniform1f(gl.GetUniformLocation(tonemap, "uAoStrength"), 0.0f);
    gl.Uniform1f(gl.GetUniformLocation(tonemap, "uShaftStrength"), 0.0f);
    gl.Uniform1i(gl.GetUniformLocation(tonemap, "uUseBloom"), 1);
    gl.Uniform1f(gl.GetUniformLocation(tonemap, "uBloomStrength"), 0.9f);
    gl.Uniform1i(gl.GetUniformLocation(tonemap, "uClassic"), 1);
    gl.Uniform1f(gl.GetUniformLocation(tonemap, "uExposure"), 1.3f);
    gl.Uniform1f(gl.GetUniformLocation(tonemap, "uBright"), 1.0f);
    gl.UseProgram(0);
    return true;
  }

  // Draws one triangle from three vertex numbers with no vertex data, so the vertex shader has to
  // derive the positions itself. The caller binds the vertex array, program, target and viewport
  // first.
  void Fullscreen() { gl.DrawArrays(GL_TRIANGLES, 0, 3); }

  // The scene target takes the frame's 3D picture (here only its clear).
  void Begin() {
    gl.BindFramebuffer(GL_FRAMEBUFFER, scene);
    gl.Viewport(0, 0, kW, kH);
    // The same colour as the clear in Bare's branch without post-processing.
    gl.ClearColor(0.02f, 0.03f, 0.06f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }

  // Turns the scene target into the window's picture: resolve, bright pass at half size, blur,
  // tone map. It expects Begin() to have filled the scene target in this frame and leaves the
  // window's framebuffer bound, so that the panel is drawn on top.
  void End() {
    // The shaders sample an ordinary texture, so the blit first averages the four samples of each
    // pixel into hdrTex. A multisample resolve needs source and destination rectangles of equal
    // size.
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, scene);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, hdr);
    gl.BlitFramebuffer(0, 0, kW, kH, 0, 0, kW, kH, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Each pass has to replace its target completely; a depth test or blending left on could
    // reject or mix its pixels.
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_BLEND);
    gl.BindVertexArray(vao);
    gl.ActiveTexture(GL_TEXTURE0);

    gl.Viewport(0, 0, hw, hh);
    gl.BindFramebuffer(GL_FRAMEBUFFER, bloomA);
    gl.UseProgram(bright);
    gl.BindTexture(GL_TEXTURE_2D, hdrTex);
    gl.Uniform1i(brightScene, 0);
    gl.Uniform1f(brightThreshold, 0.52f);
    Fullscreen();
    gl.UseProgram(blur);
    gl.Uniform1i(blurSrc, 0);
    // Each round blurs sideways from A to B, then upwards from B to A, with the step growing from
    // 1 to 3. After these six passes the result is back in A, where the tone map reads it. Two
    // targets are needed because a texture may not be sampled while it is being drawn into.
    for (int s = 1; s <= 3; ++s) {
      gl.BindFramebuffer(GL_FRAMEBUFFER, bloomB);
      gl.BindTexture(GL_TEXTURE_2D, bloomATex);
      gl.Uniform2f(blurDir, static_cast<float>(s), 0.0f);
      Fullscreen();
      gl.BindFramebuffer(GL_FRAMEBUFFER, bloomA);
      gl.BindTexture(GL_TEXTURE_2D, bloomBTex);
      gl.Uniform2f(blurDir, 0.0f, static_cast<float>(s));
      Fullscreen();
    }

    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.Viewport(0, 0, kW, kH);
    gl.UseProgram(tonemap);
    const GLuint texs[4] = {hdrTex, bloomATex, white, black};
    for (int i = 0; i < 4; ++i) {
      gl.ActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
      gl.BindTexture(GL_TEXTURE_2D, texs[i]);
    }
    Fullscreen();
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindVertexArray(0);
    gl.UseProgram(0);
  }
};

// A bare program: one hidden window, `frames` frames, a screenshot on the last; with `post`, the post-processing
// chain around an empty scene first.
int Bare(int frames, bool post, const std::string& shot) {
  // The exit codes tell the stages apart: 2 for SDL, 3 for the window or context, 4 for the GL
  // setup. Spawn treats each of them as a failed run.
  if (!SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS)) return 2;
  // SDL reads these attributes when it creates the window and context, so they must be set before
  // both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_Window* win = SDL_CreateWindow("bare", kW, kH, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  SDL_GLContext ctx = win ? SDL_GL_CreateContext(win) : nullptr;
  if (!ctx) return 3;
  SDL_GL_MakeCurrent(win, ctx);
  SDL_GL_SetSwapInterval(1);
  Post fx;
  // Both variants need the function table, for the plain clear and for reading the screenshot. The
  // targets and shaders are made only with `post`, so the plain program's start-up does not pay
  // for them.
  if (!fx.gl.Load() || (post && !fx.Init())) return 4;
  Gl& gl = fx.gl;
  ImGui::CreateContext();
  // Keeps ImGui from loading or saving a settings file, so one run cannot influence the next.
  ImGui::GetIO().IniFilename = nullptr;
  const char* font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  // Opened once just to see whether it exists; without it ImGui uses its built-in font.
  if (std::FILE* f = std::fopen(font, "rb")) {
    std::fclose(f);
    ImGui::GetIO().Fonts->AddFontFromFileTTF(font, 18);
  }
  ImGui_ImplSDL3_InitForOpenGL(win, ctx);
  ImGui_ImplOpenGL3_Init("#version 330");
  char text[64] = "127.0.0.1";
  for (int i = 1; i <= frames; ++i) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) ImGui_ImplSDL3_ProcessEvent(&e);
    // The scene work comes before the panel, so that the panel is drawn over the finished picture
    // and is not tone-mapped itself.
    if (post) {
      fx.Begin();
      fx.End();
    } else {
      gl.ClearColor(0.02f, 0.03f, 0.06f, 1.0f);
      gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL3_NewFrame();
    ImGui::NewFrame();
    ImGui::Begin("The Orvane Wars");
    ImGui::InputText("Server", text, sizeof text);
    ImGui::Button("Log in");
    ImGui::End();
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    // Read before the swap, because the back buffer's contents are undefined afterwards. Every run
    // of at least one frame thus encodes exactly one screenshot, a cost that cancels out when two
    // runs are subtracted.
    if (i == frames) {
      std::vector<std::uint8_t> px(static_cast<std::size_t>(kW) * kH * 4);
      gl.ReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
      // The program's own encoder, so that both write the same picture the same way.
      const std::vector<std::uint8_t> png = app::EncodePng(px, kW, kH);
      if (std::FILE* f = std::fopen(shot.c_str(), "wb")) {
        std::fwrite(png.data(), 1, png.size(), f);
        std::fclose(f);
      }
    }
    SDL_GL_SwapWindow(win);
  }
  // The backends go before the ImGui context they belong to, and the renderer's GL objects before
  // the GL context that is needed to delete them.
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL3_Shutdown();
  ImGui::DestroyContext();
  SDL_GL_DestroyContext(ctx);
  SDL_DestroyWindow(win);
  SDL_Quit();
  return 0;
}

// One finished run. The seconds are wall time from just before the fork to the exit, so they
// include loading, shutdown and the screenshot; `ok` means that it exited normally with code 0.
struct Result {
  double seconds = 0;
  long maxRssKb = 0;
  bool ok = false;
};

// What runs: the program at `exe`, or (empty exe) this benchmark as a bare program.
struct Runner {
  std::string dir;  // the program folder, with a trailing "/"
  std::string exe;
  // Has an effect only when `exe` is empty, as the real program is not passed it.
  bool post = false;
};

// Runs it for `frames` frames; `count` preloads the allocation counter for frames 100 to 200 into it, which writes
// its findings to `countOut`.
Result Spawn(const Runner& r, int frames, [[maybe_unused]] bool count = false,
             [[maybe_unused]] const std::string& countOut = "") {
  const std::string shot = r.dir + "bench.png";
  const std::string n = std::to_string(frames);
  auto t0 = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    // No sound card on a benchmark machine: SDL's silent driver, which still runs the mixer.
    setenv("SDL_AUDIO_DRIVER", "dummy", 0);
#ifdef OVRN_ALLOC_HOOK
    if (count) {
      // Set after the fork, so only the child gets the preload and the benchmark's own environment
      // stays as it was.
      setenv("LD_PRELOAD", OVRN_ALLOC_HOOK, 1);
      setenv("OVRN_ALLOC_FROM", "100", 1);
      setenv("OVRN_ALLOC_TO", "200", 1);
      setenv("OVRN_ALLOC_OUT", countOut.c_str(), 1);
    }
#endif
    if (r.exe.empty()) {
      // Starts this same executable again. The argument count and order must match the test for
      // "--bare" in main: name, flag, frames, post, shot make five.
      execl("/proc/self/exe", "bench_Startup", "--bare", n.c_str(), r.post ? "1" : "0", shot.c_str(),
            static_cast<char*>(nullptr));
    } else {
      execl(r.exe.c_str(), r.exe.c_str(), "--noupdate", "--hidden", "--size", "1280x800", "--screenshot", shot.c_str(),
            "--frames", n.c_str(), static_cast<char*>(nullptr));
    }
    // Reached only if execl failed. _exit skips the exit handlers and stdio buffers copied from
    // the parent, which could otherwise print its pending output twice; 127 marks the run as
    // failed.
    _exit(127);
  }
  int status = 0;
  rusage ru{};
  // wait4 gives the resource use of this one child, whereas RUSAGE_CHILDREN would report the
  // largest peak of all children so far.
  wait4(pid, &status, 0, &ru);
  Result res;
  res.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  res.maxRssKb = ru.ru_maxrss;
  // A run ended by a signal counts as failed too.
  res.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return res;
}

// Takes a copy because it sorts. An even count gives the upper of the two middle values, so 1, 2,
// 3, 4 gives 3; an empty list gives 0.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

#ifdef OVRN_ALLOC_HOOK
// The allocation counter's findings: allocations per frame in all and by the program's own code, and the stacks by
// count.
struct Counted {
  bool ok = false;
  double frames = 0;
  double perFrame = 0;
  double ownPerFrame = 0;
  struct Site {
    long count = 0;
    bool own = false;  // made by the program's code, not inside a library it calls
    std::vector<std::pair<std::string, unsigned long long>> frames;  // module ("exe": the program), return address
  };
  // The order is that of the file; ReadCounted does not sort, and LargestSource takes the first
  // match as the largest.
  std::vector<Site> sites;  // most frequent first
};

// Whether a module is the C or C++ runtime, whose allocation functions any caller goes through.
bool Runtime(const std::string& module) {
  // Compares only the start of the file name, so that version suffixes do not matter:
  // "/lib/libc.so.6" matches "libc.so".
  const std::string name = fs::path(module).filename().string();
  for (const char* lib : {"libc.so", "libstdc++.so", "libgcc_s.so", "ld-linux", "libm.so"})
    if (name.rfind(lib, 0) == 0) return true;
  return false;
}

// Reads lines that start with "frames", "total" or "site" and passes over others. "frames" must
// come before "total": 100 frames and a total of 250 give 2.5 per frame. A file that cannot be
// opened yields no lines, so `ok` stays false.
Counted ReadCounted(const std::string& path) {
  Counted c;
  std::ifstream in(path);
  std::string line;
  long frames = 0, own = 0;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string word;
    ls >> word;
    if (word == "frames") {
      ls >> frames;
    } else if (word == "total") {
      long total = 0;
      ls >> total;
      c.ok = frames > 0;
      c.frames = static_cast<double>(frames);
      c.perFrame = frames > 0 ? static_cast<double>(total) / frames : 0;
    } else if (word == "site") {
      Counted::Site s;
      unsigned long long bytes = 0;
      ls >> s.count >> bytes;
      std::string f;
      while (ls >> f) {
        // Splits at the last "+0x", so "exe+0x1a" becomes module "exe" and offset 26. Words
        // without an offset are dropped.
        std::size_t plus = f.rfind("+0x");
        if (plus != std::string::npos)
          s.frames.emplace_back(f.substr(0, plus), std::stoull(f.substr(plus + 3), nullptr, 16));
      }
      // The innermost frame outside the runtime decides who made the allocation. A stack of libc,
      // then exe is the program's own; one of libc, a driver library, then exe is not, although
      // the program called the driver. A stack wholly in the runtime is not counted as own.
      for (const auto& fr : s.frames) {
        if (Runtime(fr.first)) continue;
        s.own = fr.first == "exe";
        break;
      }
      if (s.own) own += s.count;
      c.sites.push_back(s);
    }
  }
  c.ownPerFrame = frames > 0 ? static_cast<double>(own) / frames : 0;
  return c;
}

// "function (file:line)" of a return address in a module, by addr2line: the innermost function (inlined ones
// included) that is not the standard library's.
std::string Where(const std::string& module, unsigned long long offset) {
  char cmd[1200];
  // A return address points behind the call, which may already belong to the next source line or
  // function; one byte less lies inside the call. With -f and -i the tool prints two lines per
  // function, its name and then file:line, starting with the innermost inlined one.
  std::snprintf(cmd, sizeof cmd, "addr2line -f -C -i -e '%s' 0x%llx 2>/dev/null", module.c_str(),
                offset ? offset - 1 : 0);
  std::vector<std::string> out;
  if (std::FILE* p = popen(cmd, "r")) {
    char buf[2048];
    while (std::fgets(buf, sizeof buf, p)) out.emplace_back(buf, std::strcspn(buf, "\n"));
    pclose(p);
  }
  for (std::size_t i = 0; i + 1 < out.size(); i += 2) {
    const std::string& fn = out[i];
    if (fn == "??" || out[i + 1].rfind("??", 0) == 0) break;  // no symbols: the module and offset below
    if (fn.rfind("std::", 0) == 0 || fn.rfind("__gnu_cxx::", 0) == 0 || fn.rfind("operator new", 0) == 0) {
      // Moves outwards to the next inlined caller while there is one. If the last pair is the
      // standard library's too, the empty result tells LargestSource to leave this frame out.
      if (i + 2 < out.size()) continue;
      return "";  // only the standard library's code here
    }
    // Drops the folders, so "/src/app/Main.cpp:42" becomes "Main.cpp:42".
    const std::size_t slash = out[i + 1].rfind('/');
    return (fn.size() > 100 ? fn.substr(0, 100) + "..." : fn) + " (" +
           (slash == std::string::npos ? out[i + 1] : out[i + 1].substr(slash + 1)) + ")";
  }
  char hex[32];
  // Prints the offset as recorded, without the step back used for the lookup.
  std::snprintf(hex, sizeof hex, "+0x%llx", offset);
  return fs::path(module).filename().string() + hex;
}

// The most frequent stack with `own` set as asked: its count per frame, its innermost frame outside the runtime and
// the first frames in the program's code.
std::string LargestSource(const Counted& c, bool own, const std::string& exe) {
  for (const Counted::Site& s : c.sites) {
    if (s.own != own) continue;
    char head[64];
    std::snprintf(head, sizeof head, "%.1f per frame: ", static_cast<double>(s.count) / c.frames);
    std::string text = head;
    int shown = 0;
    bool inLib = false;
    // Goes from the innermost frame outwards and joins at most three places with " <- ". Frames
    // that follow a printed library frame are skipped until the stack is back in the program: lib,
    // lib, exe, exe gives one library entry and two of the program's.
    for (const auto& [module, offset] : s.frames) {
      if (Runtime(module)) continue;
      const bool inExe = module == "exe";
      if (!inExe && inLib) continue;  // one line for the library the stack starts in
      const std::string where = Where(inExe ? exe : module, offset);
      if (where.empty()) continue;
      text += (shown++ ? " <- " : "") + where;
      inLib = !inExe;
      // Where puts a space after the function's name, so this matches main itself and not a name
      // that merely begins with it.
      if (where.rfind("main ", 0) == 0 || shown >= 3) break;
    }
    return text;
  }
  return "none";
}

#endif

void BM_ProgramAgainstBare(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("needs a display (run under Xvfb)");
    for (auto _ : state) {}
    return;
  }
  // The process id keeps benchmarks running at the same time out of each other's folders. Removing
  // the parent first clears what an earlier process with the same id may have left.
  fs::path dir = fs::temp_directory_path() / ("ovrn_bench_" + std::to_string(getpid())) / "prog";
  fs::remove_all(dir.parent_path());
  fs::create_directories(dir);
  fs::copy_file(OVRN_EXE, dir / "ovrn");
  const std::string d = dir.string() + "/";
  const Runner program{d, d + "ovrn", false}, bare{d, "", false}, post{d, "", true};
  // A run of 31 frames holds 30 more than the one-frame run it is compared with. The plain bare
  // program gets 300 more, which spreads the noise of its start-up over more frames.
  const int reps = 5, frames = 31, bareFrames = 301;

  // Each ratio is the median of the ratios within one round, whose runs follow each other closely: a machine whose
  // load changes during the benchmark moves both sides of a ratio alike.
  std::vector<double> startO, startB, startP, frameO, frameB, frameP, startRatio, startPostRatio, bareRatio, postRatio;
  long rssO = 0, rssB = 0, rssP = 0;
  bool ok = true;
  for (auto _ : state) {
    for (int i = 0; i < reps; ++i) {
      Result o1 = Spawn(program, 1), b1 = Spawn(bare, 1), p1 = Spawn(post, 1);
      Result on = Spawn(program, frames), bn = Spawn(bare, bareFrames), pn = Spawn(post, frames);
      ok = ok && o1.ok && b1.ok && p1.ok && on.ok && bn.ok && pn.ok;
      startO.push_back(o1.seconds);
      startB.push_back(b1.seconds);
      startP.push_back(p1.seconds);
      // Subtracting the one-frame run removes start-up, shutdown and screenshot from the figure:
      // 0.8 s for 31 frames and 0.5 s for one leave 0.3 s / 30 = 10 ms a frame.
      frameO.push_back((on.seconds - o1.seconds) / (frames - 1));
      frameB.push_back((bn.seconds - b1.seconds) / (bareFrames - 1));
      frameP.push_back((pn.seconds - p1.seconds) / (frames - 1));
      // Noise can make a frame time zero or negative, since it is a difference of two runs; such a
      // divisor gives 0 instead of a meaningless ratio.
      auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
      startRatio.push_back(ratio(startO.back(), startB.back()));
      startPostRatio.push_back(ratio(startP.back(), startB.back()));
      bareRatio.push_back(ratio(frameO.back(), frameB.back()));
      postRatio.push_back(ratio(frameO.back(), frameP.back()));
      rssO = std::max(rssO, on.maxRssKb);
      rssB = std::max(rssB, bn.maxRssKb);
      rssP = std::max(rssP, pn.maxRssKb);
    }
  }
  // Marks the benchmark as failed but does not leave the function, so the figures below are still
  // printed and the folder is still removed.
  if (!ok) state.SkipWithError("a run failed");
  // These medians are taken separately from those of the ratios, so a printed ratio need not equal
  // the quotient of the two times beside it.
  const double so = Median(startO), sb = Median(startB), sp = Median(startP), fo = Median(frameO), fb = Median(frameB),
               fp = Median(frameP);
  state.counters["startup_ms"] = so * 1000;
  state.counters["bare_startup_ms"] = sb * 1000;
  state.counters["bare_post_startup_ms"] = sp * 1000;
  state.counters["frame_ms"] = fo * 1000;
  state.counters["bare_frame_ms"] = fb * 1000;
  state.counters["bare_post_frame_ms"] = fp * 1000;
  state.counters["peak_rss_mb"] = static_cast<double>(rssO) / 1024.0;
  state.counters["bare_peak_rss_mb"] = static_cast<double>(rssB) / 1024.0;
  std::printf("start-up to first presented frame: %.0f ms, bare %.0f ms, ratio %.2f (goal 2)\n", so * 1000, sb * 1000,
              Median(startRatio));
  std::printf("  the bare program with the same post-processing: %.0f ms, ratio %.2f to the bare one\n", sp * 1000,
              Median(startPostRatio));
  std::printf("idle login-screen frame: %.2f ms, bare %.2f ms, ratio %.2f (goal 1.5)\n", fo * 1000, fb * 1000,
              Median(bareRatio));
  std::printf("idle login-screen frame: %.2f ms, bare with the same post-processing %.2f ms, ratio %.2f (goal 1.2)\n",
              fo * 1000, fp * 1000, Median(postRatio));
  std::printf("peak memory: program %.1f MB, bare %.1f MB, bare with the post-processing %.1f MB\n",
              static_cast<double>(rssO) / 1024.0, static_cast<double>(rssB) / 1024.0,
              static_cast<double>(rssP) / 1024.0);
  std::printf("peak memory against the bare program with the same post-processing: ratio %.2f (goal 1.3)\n",
              rssP > 0 ? static_cast<double>(rssO) / static_cast<double>(rssP) : 0.0);

#ifdef OVRN_ALLOC_HOOK
  // Heap allocations per idle frame, frames 100 to 200.
  const std::string outO = d + "alloc_program.txt", outB = d + "alloc_bare.txt", outP = d + "alloc_post.txt";
  // Counting happens in runs of its own, so that the preloaded counter does not slow the timed
  // ones. With 201 frames the run lasts past the end of the counted range.
  const bool ranO = Spawn(program, 201, true, outO).ok, ranB = Spawn(bare, 201, true, outB).ok,
             ranP = Spawn(post, 201, true, outP).ok;
  const bool ran = ranO && ranB && ranP;
  const Counted co = ReadCounted(outO), cb = ReadCounted(outB), cp = ReadCounted(outP);
  if (!ran || !co.ok || !cb.ok || !cp.ok) {
    std::printf("heap allocations per idle frame: not counted (a counting run failed)\n");
  } else {
    state.counters["allocs_per_frame"] = co.ownPerFrame;
    // What is not the program's own is the remainder: 12.5 in all with 0.5 own leaves 12 for the
    // libraries.
    state.counters["driver_allocs_per_frame"] = co.perFrame - co.ownPerFrame;
    std::printf("heap allocations per idle frame after 100 frames, by the program's own code: %.1f (goal 0)\n",
                co.ownPerFrame);
    // The path is handed over because the counter's file calls the program just "exe", which
    // addr2line could not open.
    if (co.ownPerFrame > 0) std::printf("  largest source: %s\n", LargestSource(co, true, program.exe).c_str());
    std::printf(
        "  inside the GL driver and the window system below it: %.1f (bare %.1f, bare with the "
        "post-processing %.1f)\n",
        co.perFrame - co.ownPerFrame, cb.perFrame - cb.ownPerFrame, cp.perFrame - cp.ownPerFrame);
    std::printf("  largest there: %s\n", LargestSource(co, false, program.exe).c_str());
  }
#else
  std::printf("heap allocations per idle frame: not counted in this build\n");
#endif
  // Comes last, since the counter's files read above lie in this folder.
  fs::remove_all(dir.parent_path());
}

// One iteration is enough, as the body repeats its rounds itself.
BENCHMARK(BM_ProgramAgainstBare)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

// The benchmark, or (--bare frames post shot) one of its bare programs.
int main(int argc, char** argv) {
  // Checked before the benchmark library sees the arguments, so a bare child does none of its work
  // and its measured time is that of the bare program.
  if (argc == 5 && std::strcmp(argv[1], "--bare") == 0) return Bare(std::atoi(argv[2]), argv[3][0] == '1', argv[4]);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
