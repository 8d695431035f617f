/*
 * Drives Dear ImGui without a window or renderer and records what each frame submits. Input
 * methods queue events in the context, Frame runs the caller's drawing and answers texture
 * requests, and meanwhile the test-engine hooks and the ui::DrawText hook report to the harness in
 * g_current. The records gather in building_ and drawing_ and replace the readable lists after
 * Render. Find, Click and Drag thus work on the last finished frame, so an item must have been
 * drawn once before it can be clicked by name.
 */
#include "tests/support/ImGuiHarness.h"

#include "imgui_internal.h"
#include "ui/base/DrawText.h"
#include "ui/base/LabelMatches.h"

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
  // As the OpenGL backend: a draw list may pass 65,536 vertices (a window over thousands of rows).
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
  // Dear ImGui calls its item hooks only while this is set.
  ctx_->TestEngineHookItems = true;
  // Looks the harness up at each call instead of holding this, so texts reach the one whose frame
  // ran last.
  ui::g_textHook = [](ImVec2 pos, ImU32 col, float size, std::string_view text) {
    if (ImGuiHarness* h = Current()) h->OnText(pos, col, size, text);
  };
}

ImGuiHarness::~ImGuiHarness() {
  // Unhooked first, so that no text is reported to a harness being destroyed.
  ui::g_textHook = nullptr;
  ImGui::DestroyContext(ctx_);
  if (g_current == this) g_current = nullptr;
}

ImGuiIO& ImGuiHarness::Io() {
  // Input and settings go through here, so they reach this harness's context even when another one
  // is current.
  ImGui::SetCurrentContext(ctx_);
  return ImGui::GetIO();
}

void ImGuiHarness::Size(float w, float h) { Io().DisplaySize = ImVec2(w, h); }
void ImGuiHarness::Step(float seconds) { Io().DeltaTime = seconds; }
void ImGuiHarness::Mouse(float x, float y) { Io().AddMousePosEvent(x, y); }
void ImGuiHarness::Button(bool down, int button) { Io().AddMouseButtonEvent(button, down); }
void ImGuiHarness::Key(ImGuiKey key, bool down) { Io().AddKeyEvent(key, down); }
void ImGuiHarness::Chars(const char* utf8) { Io().AddInputCharactersUTF8(utf8); }
void ImGuiHarness::Wheel(float dy, float dx) { Io().AddMouseWheelEvent(dx, dy); }
void ImGuiHarness::Record(bool on) { ctx_->TestEngineHookItems = on; }

void ImGuiHarness::Textures() {
#if IMGUI_VERSION_NUM >= 19200
  // Stand in for a renderer: every texture request is honoured at once.
  for (ImTextureData* t : ImGui::GetPlatformIO().Textures) {
    if (t->Status == ImTextureStatus_WantCreate) {
      // Ids count up from 1, because 0 stands for no texture by default.
      t->SetTexID(static_cast<ImTextureID>(nextTex_++));
      t->SetStatus(ImTextureStatus_OK);
    } else if (t->Status == ImTextureStatus_WantUpdates) {
      t->SetStatus(ImTextureStatus_OK);
    } else if (t->Status == ImTextureStatus_WantDestroy && t->UnusedFrames > 0) {
      // Waits until the texture has gone unused for a frame, since the draw data just built may
      // still refer to it.
      t->SetTexID(ImTextureID_Invalid);
      t->SetStatus(ImTextureStatus_Destroyed);
    }
  }
#else
  ImGuiIO& io = ImGui::GetIO();
  // Older versions need a single build; later frames find the atlas built and skip this.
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
  // Before 1.92 NewFrame expects a finished atlas; newer versions raise their requests during the
  // frame, which the call after Render answers.
  Textures();
#endif
  // Only the lists being built are cleared, so beforeFrame and draw can still read the previous
  // frame's items and texts.
  building_.clear();
  drawing_.clear();
  rects_.clear();
  if (beforeFrame) beforeFrame();
  ImGui::NewFrame();
  if (draw) draw();
  ImGui::Render();
  Textures();
  // Publishes the new frame; swapping keeps the old buffers for reuse by the next one.
  items_.swap(building_);
  texts_.swap(drawing_);
  ++frames_;
}

std::string ImGuiHarness::Text(const Draw& draw) {
  std::string text;
  Frame([&] {
    // Logging must start inside the frame, so it wraps the caller's drawing rather than Frame.
    ImGui::LogToBuffer();
    if (draw) draw();
    // Copied before LogFinish, which empties the buffer.
    text = GImGui->LogBuffer.c_str();
    ImGui::LogFinish();
  });
  return text;
}

void ImGuiHarness::Frames(int n, const Draw& draw) {
  for (int i = 0; i < n; ++i) Frame(draw);
}

void ImGuiHarness::Click(float x, float y, const Draw& draw, int clicks, int button) {
  // The move gets a frame of its own, so the item is hovered before the press.
  Mouse(x, y);
  Frame(draw);
  // Press and release need separate frames to be seen apart. With the default step two presses are
  // 2/60 s, about 33 ms, apart and count as a double click; a Step of 0.2 s would put them 0.4 s
  // apart, beyond Dear ImGui's default limit of 0.3 s.
  for (int i = 0; i < clicks; ++i) {
    Button(true, button);
    Frame(draw);
    Button(false, button);
    Frame(draw);
  }
}

bool ImGuiHarness::Click(const std::string& label, const Draw& draw, int clicks, int button) {
  std::vector<Item> found = Find(label);
  if (found.empty()) return false;
  ImVec2 c = found.front().Centre();
  Click(c.x, c.y, draw, clicks, button);
  return true;
}

bool ImGuiHarness::ClickId(unsigned id, const Draw& draw, int clicks, int button) {
  for (const Item& it : items_) {
    if (it.id != id) continue;
    // Copied out, and the loop left right after the click, because the frames Click runs replace
    // items_ and would leave it dangling.
    ImVec2 c = it.Centre();
    Click(c.x, c.y, draw, clicks, button);
    return true;
  }
  return false;
}

bool ImGuiHarness::Drag(const std::string& from, const std::string& to, const Draw& draw) {
  // Both ends are looked up before the first frame, so a missing one sends no input, and an item
  // that moves during the drag is not followed.
  std::vector<Item> a = Find(from), b = Find(to);
  if (a.empty() || b.empty()) return false;
  const ImVec2 p = a.front().Centre(), q = b.front().Centre();
  Mouse(p.x, p.y);
  Frame(draw);
  Button(true);
  Frame(draw);
  // Four even steps carry the mouse past the drag threshold before the release: from x 100 to 300
  // it visits 150, 200, 250 and 300.
  for (int i = 1; i <= 4; ++i) {
    Mouse(p.x + (q.x - p.x) * i / 4, p.y + (q.y - p.y) * i / 4);
    Frame(draw);
  }
  Button(false);
  Frame(draw);
  return true;
}

void ImGuiHarness::Press(ImGuiKey key, const Draw& draw) {
  Key(key, true);
  Frame(draw);
  Key(key, false);
  Frame(draw);
}

void ImGuiHarness::SelectAll(const Draw& draw) {
  // Ctrl goes down first, so the A arrives as a shortcut and not as a plain key.
  Key(ImGuiMod_Ctrl, true);
  Key(ImGuiKey_A, true);
  Frame(draw);
  Key(ImGuiKey_A, false);
  Key(ImGuiMod_Ctrl, false);
}

ImDrawData* ImGuiHarness::Data() const {
  // Before the first Render there is no draw data to return.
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
  for (const Item& it : items_)
    if (ui::LabelMatches(it.label, label)) out.push_back(it);
  return out;
}

std::vector<ImGuiHarness::Drawn> ImGuiHarness::FindText(const std::string& text) const {
  std::vector<Drawn> out;
  for (const Drawn& d : texts_)
    if (d.text == text) out.push_back(d);
  return out;
}

ImGuiHarness* ImGuiHarness::Current() { return g_current; }

void ImGuiHarness::OnItemAdd(unsigned id, const ImVec2& min, const ImVec2& max, bool disabled) {
  // An id added twice in a frame keeps the later rectangle.
  Item& it = rects_[id];
  it.id = id;
  it.min = min;
  it.max = max;
  it.disabled = disabled;
}

void ImGuiHarness::OnItemInfo(unsigned id, const char* label, int statusFlags) {
  Item it;
  // Joins the two reports on an item: its rectangle came earlier through OnItemAdd, its label and
  // state come now. An item without this second report never reaches Items, and one without the
  // first has an empty rectangle.
  auto r = rects_.find(id);
  if (r != rects_.end()) it = r->second;
  it.id = id;
  it.label = label ? label : "";
  it.checked = (statusFlags & ImGuiItemStatusFlags_Checked) != 0;
  it.hovered = (statusFlags & ImGuiItemStatusFlags_HoveredRect) != 0;
  building_.push_back(it);
}

void ImGuiHarness::OnText(ImVec2 pos, ImU32 col, float size, std::string_view text) {
  // Follows the same switch as the items, so Record(false) also stops the copying of texts.
  if (ctx_->TestEngineHookItems) drawing_.push_back({std::string(text), pos, col, size});
}

}  // namespace test

// What the harness records of every item; the program's own hooks (app/TestHooks.cpp) call these where the shell is
// linked, the weak hooks below where it is not.
void TestItemAdd(ImGuiID id, const ImRect& bb, const ImGuiLastItemData* item) {
  // item may be null; the item then counts as enabled.
  const bool disabled = item && (item->ItemFlags & ImGuiItemFlags_Disabled) != 0;
  if (test::ImGuiHarness* h = test::ImGuiHarness::Current()) h->OnItemAdd(id, bb.Min, bb.Max, disabled);
}

void TestItemInfo(ImGuiID id, const char* label, ImGuiItemStatusFlags flags) {
  if (test::ImGuiHarness* h = test::ImGuiHarness::Current()) h->OnItemInfo(id, label, flags);
}

// Dear ImGui is built with its test-engine hooks on: these weak ones stand in where the shell is not linked.
__attribute__((weak)) void ImGuiTestEngineHook_ItemAdd(ImGuiContext*, ImGuiID id, const ImRect& bb,
                                                       const ImGuiLastItemData* item) {
  TestItemAdd(id, bb, item);
}

__attribute__((weak)) void ImGuiTestEngineHook_ItemInfo(ImGuiContext*, ImGuiID id, const char* label,
                                                        ImGuiItemStatusFlags flags) {
  TestItemInfo(id, label, flags);
}

// Nothing is recorded from these last two, but Dear ImGui built with the hooks refers to them, so
// they must exist to link.
__attribute__((weak)) void ImGuiTestEngineHook_Log(ImGuiContext*, const char*, ...) {}

__attribute__((weak)) const char* ImGuiTestEngine_FindItemDebugLabel(ImGuiContext*, ImGuiID) { return ""; }
