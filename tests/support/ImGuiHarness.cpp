#include "tests/support/ImGuiHarness.h"

#include "imgui_internal.h"

namespace test {

namespace {

ImGuiHarness* g_current = nullptr;

}  // namespace

ImGuiHarness::ImGuiHarness(float w, float h, float step) {
  ctx_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(ctx_);  // CreateContext keeps another current context
  g_current = this;
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.DisplaySize = ImVec2(w, h);
  io.DeltaTime = step;
#if IMGUI_VERSION_NUM >= 19200
  io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
#endif
  ctx_->TestEngineHookItems = true;
}

ImGuiHarness::~ImGuiHarness() {
  ImGui::DestroyContext(ctx_);
  if (g_current == this) g_current = nullptr;
}

ImGuiIO& ImGuiHarness::Io() {
  ImGui::SetCurrentContext(ctx_);
  return ImGui::GetIO();
}

void ImGuiHarness::Size(float w, float h) { Io().DisplaySize = ImVec2(w, h); }
void ImGuiHarness::Step(float seconds) { Io().DeltaTime = seconds; }
void ImGuiHarness::Mouse(float x, float y) { Io().AddMousePosEvent(x, y); }
void ImGuiHarness::Button(bool down, int button) { Io().AddMouseButtonEvent(button, down); }
void ImGuiHarness::Key(ImGuiKey key, bool down) { Io().AddKeyEvent(key, down); }
void ImGuiHarness::Chars(const char* utf8) { Io().AddInputCharactersUTF8(utf8); }

void ImGuiHarness::Textures() {
#if IMGUI_VERSION_NUM >= 19200
  // Stand in for a renderer: every texture request is honoured at once.
  for (ImTextureData* t : ImGui::GetPlatformIO().Textures) {
    if (t->Status == ImTextureStatus_WantCreate) {
      t->SetTexID(static_cast<ImTextureID>(nextTex_++));
      t->SetStatus(ImTextureStatus_OK);
    } else if (t->Status == ImTextureStatus_WantUpdates) {
      t->SetStatus(ImTextureStatus_OK);
    } else if (t->Status == ImTextureStatus_WantDestroy && t->UnusedFrames > 0) {
      t->SetTexID(ImTextureID_Invalid);
      t->SetStatus(ImTextureStatus_Destroyed);
    }
  }
#else
  ImGuiIO& io = ImGui::GetIO();
  if (!io.Fonts->IsBuilt()) {
    io.Fonts->Build();
    io.Fonts->SetTexID(static_cast<ImTextureID>(nextTex_++));
  }
#endif
}

void ImGuiHarness::Frame(const Draw& draw) {
  ImGui::SetCurrentContext(ctx_);
  g_current = this;
#if IMGUI_VERSION_NUM < 19200
  Textures();
#endif
  building_.clear();
  rects_.clear();
  if (beforeFrame) beforeFrame();
  ImGui::NewFrame();
  if (draw) draw();
  ImGui::Render();
  Textures();
  items_.swap(building_);
  ++frames_;
}

std::string ImGuiHarness::Text(const Draw& draw) {
  std::string text;
  Frame([&] {
    ImGui::LogToBuffer();
    if (draw) draw();
    text = GImGui->LogBuffer.c_str();
    ImGui::LogFinish();
  });
  return text;
}

void ImGuiHarness::Frames(int n, const Draw& draw) {
  for (int i = 0; i < n; ++i) Frame(draw);
}

void ImGuiHarness::Click(float x, float y, const Draw& draw, int clicks) {
  Mouse(x, y);
  Frame(draw);
  for (int i = 0; i < clicks; ++i) {
    Button(true);
    Frame(draw);
    Button(false);
    Frame(draw);
  }
}

bool ImGuiHarness::Click(const std::string& label, const Draw& draw, int clicks) {
  std::vector<Item> found = Find(label);
  if (found.empty()) return false;
  ImVec2 c = found.front().Centre();
  Click(c.x, c.y, draw, clicks);
  return true;
}

void ImGuiHarness::Press(ImGuiKey key, const Draw& draw) {
  Key(key, true);
  Frame(draw);
  Key(key, false);
  Frame(draw);
}

ImDrawData* ImGuiHarness::Data() const {
  if (frames_ == 0) return nullptr;
  ImGui::SetCurrentContext(ctx_);
  return ImGui::GetDrawData();
}

int ImGuiHarness::Vertices() const {
  ImDrawData* d = Data();
  if (!d) return 0;
  int n = 0;
  for (const ImDrawList* l : d->CmdLists) n += l->VtxBuffer.Size;
  return n;
}

std::vector<ImGuiHarness::Item> ImGuiHarness::Find(const std::string& label) const {
  std::vector<Item> out;
  for (const Item& it : items_) {
    std::string l = it.label;
    std::size_t cut = l.find("##");
    if (cut != std::string::npos && cut != 0) l.erase(cut);
    if (l == label) out.push_back(it);
  }
  return out;
}

ImGuiHarness* ImGuiHarness::Current() { return g_current; }

void ImGuiHarness::OnItemAdd(unsigned id, const ImVec2& min, const ImVec2& max) {
  Item& it = rects_[id];
  it.min = min;
  it.max = max;
}

void ImGuiHarness::OnItemInfo(unsigned id, const char* label) {
  Item it;
  auto r = rects_.find(id);
  if (r != rects_.end()) it = r->second;
  it.label = label ? label : "";
  building_.push_back(it);
}

}  // namespace test

// Dear ImGui is built with its test-engine hooks on. These weak ones record items for the harness; the program's
// own hooks (app/TestHooks.cpp) replace them where the shell is linked, and the harness then finds no items.
__attribute__((weak)) void ImGuiTestEngineHook_ItemAdd(ImGuiContext*, ImGuiID id, const ImRect& bb,
                                                       const ImGuiLastItemData*) {
  if (test::ImGuiHarness* h = test::ImGuiHarness::Current()) h->OnItemAdd(id, bb.Min, bb.Max);
}

__attribute__((weak)) void ImGuiTestEngineHook_ItemInfo(ImGuiContext*, ImGuiID id, const char* label,
                                                        ImGuiItemStatusFlags) {
  if (test::ImGuiHarness* h = test::ImGuiHarness::Current()) h->OnItemInfo(id, label);
}

__attribute__((weak)) void ImGuiTestEngineHook_Log(ImGuiContext*, const char*, ...) {}

__attribute__((weak)) const char* ImGuiTestEngine_FindItemDebugLabel(ImGuiContext*, ImGuiID) { return ""; }
