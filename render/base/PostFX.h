#pragma once
// Post-processing chain around the frame's one 3D scene: multisampled HDR scene target,
// bloom, ambient occlusion and light shafts at half size, tone mapping into the output.
#include <cstdint>

namespace render {

// The bright pass, the blur and the tone map, run on a full-screen triangle (kFullscreenVS).
extern const char* const kBrightFS;
extern const char* const kBlurFS;
extern const char* const kTonemapFS;

struct PostFXSettings {
  int msaa = 4;  // requested samples
  bool bloom = true;
  float glow = 0.9f;       // bloom strength
  float threshold = 1.0f;  // bloom threshold
  float exposure = 1.3f;
  bool ssao = true;
  float aoStrength = 1.0f;
  bool shafts = true;
  float shaftStrength = 0.55f;
  float brightness = 1.0f;  // output gamma
  bool classic = false;     // the older look
};

struct PostFX : PostFXSettings {
  std::uint32_t output = 0;  // target receiving the final picture; 0 = the window

  int width = 0;
  int height = 0;
  int samplesUsed = 0;
  int msaaMade = -1;  // msaa the targets were made with; -1 until the first build

  // Targets and their textures (made by Resize).
  std::uint32_t sceneTarget = 0;
  std::uint32_t hdrTex = 0, hdrTarget = 0;
  std::uint32_t bloomATex = 0, bloomA = 0;
  std::uint32_t bloomBTex = 0, bloomB = 0;
  std::uint32_t aoATex = 0, aoA = 0;
  std::uint32_t aoBTex = 0, aoB = 0;
  std::uint32_t shaftATex = 0, shaftA = 0;
  std::uint32_t shaftBTex = 0, shaftB = 0;
  std::uint32_t depthTex = 0, depthTarget = 0;

  // Programs (made by Init).
  std::uint32_t brightProg = 0, blurProg = 0, tonemapProg = 0, ssaoProg = 0, ssaoBlurProg = 0, shaftMaskProg = 0,
                shaftBlurProg = 0;

  // Neutral 1x1 stand-ins for effects that did not run.
  std::uint32_t whiteTex = 0, blackTex = 0;

  // Per-frame inputs written by the view that drew the scene.
  int haveDepth = 0;  // 1: the values below are valid this frame; cleared by End
  float zNear = 0.25f;
  float zFar = 1500.0f;
  float tanHalfFov = 0.45f;
  float aspect = 1.0f;
  float sunUv[2] = {0.5f, 0.5f};
  float sunShaft = 0.0f;

  int maxSamples = 0;
  bool broken = false;  // once set, the scene goes straight to output for the rest of the run

  // Builds programs and neutral textures; true when bright-pass, blur and tonemap exist.
  bool Init();
  // Binds the scene target (or output when the chain is off or the size is 0) and sets the
  // viewport; true when the effects run, and only then must End follow the scene.
  bool Begin(int w, int h);
  void End();

  void Resize(int w, int h);
  void Release();
};

}  // namespace render
