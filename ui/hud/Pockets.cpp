// The older look's container windows: a grid of item cells per container with the two hands below, moves by drag
// and drop or double click (message 122), and the backpack's category tabs, search and sorting.
#include "ui/hud/PlainWindows.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "net/Session.h"
#include "ui/base/DrawText.h"
#include "ui/hud/Hud.h"
#include "ui/login/LoginScreen.h"
#include "ui/panels/GamePanels.h"

namespace ui {

namespace {

constexpr ImU32 kBack = IM_COL32(10, 18, 32, 255);
constexpr ImU32 kText = IM_COL32(207, 227, 255, 255);
constexpr ImU32 kField = IM_COL32(6, 16, 29, 255);
constexpr ImU32 kEdge = IM_COL32(36, 80, 127, 255);
constexpr ImU32 kBand = IM_COL32(19, 35, 58, 255);
constexpr ImU32 kLit = IM_COL32(36, 54, 79, 255);
constexpr ImU32 kAmber = IM_COL32(243, 176, 43, 255);
constexpr ImU32 kOrange = IM_COL32(255, 138, 61, 255);
constexpr ImU32 kDim = IM_COL32(111, 136, 170, 255);
constexpr ImU32 kCount = IM_COL32(138, 166, 200, 255);
constexpr ImU32 kRule = IM_COL32(29, 58, 96, 255);
constexpr ImU32 kWhite = IM_COL32(255, 255, 255, 255);
constexpr ImU32 kBlack = IM_COL32(0, 0, 0, 255);

// The type name that ties Source to Target: ImGui hands a payload over only when both names match,
// so other drags are ignored here.
constexpr const char* kPayload = "OVWITEM";
constexpr const char* kHint = "\nDouble click: take in hand. Drag: move";
// Must be at least the largest Cells() in kBox, now the backpack's 69 - 38 + 1 = 32, because
// Pocket indexes its fixed arrays by slot minus first.
constexpr int kMaxCells = 32;

// The open flags by container index.
constexpr bool RegularWindows::*kOpen[5] = {&RegularWindows::backpack, &RegularWindows::shirt, &RegularWindows::pants,
                                            &RegularWindows::shoes, &RegularWindows::slung};

struct Hand {
  std::uint32_t slot;
  const char* label;
  float dx;  // from the grid's left, in units of the scale
};
constexpr Hand kHands[2] = {{kRightHand, "RIGHT HAND", 0}, {kLeftHand, "LEFT HAND", 200}};

ImVec2 At(ImVec2 p, float x, float y) { return ImVec2(p.x + x, p.y + y); }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether `name` holds `find`, both lower-cased byte by byte.
bool HoldsLowered(const std::string& name, std::string_view find) {
  // A longer needle cannot match. An empty one matches any name, since k equals its size 0 at
  // once.
  if (find.size() > name.size()) return false;
  for (std::size_t i = 0; i + find.size() <= name.size(); ++i) {
    std::size_t k = 0;
    while (k < find.size() && Lower(name[i + k]) == Lower(find[k])) ++k;
    if (k == find.size()) return true;
  }
  return false;
}

// The item's name without its id, or "item".
const std::string& Bare(const GamePanels& panels, std::uint32_t id) {
  // Static because a reference is returned: it has to outlive the call. The other result refers
  // into itemNames and holds only while that entry stays.
  static const std::string kNone("item");
  const auto it = panels.itemNames.find(id);
  return it == panels.itemNames.end() ? kNone : it->second;
}

// Only sends the request; the inventory copy being drawn stays as it is, so a cell changes once
// the session's own inventory does.
void Move(net::Session& session, std::uint32_t from, std::uint32_t to) {
  session.Raw(122, {from, to, 0, session.world.OwnId(), 0, 0, 0, 0});
}

// The last item item (inventory entry) of a slot, or null.
const net::InvSlot* InSlot(const std::vector<net::InvSlot>& inv, std::uint32_t slot) {
  // Later entries replace earlier ones of the same slot, the same choice Pocket makes when it
  // fills its cells. The result points into inv and ends with it.
  const net::InvSlot* found = nullptr;
  for (const net::InvSlot& r : inv)
    if (r.slot == slot && r.item != 0) found = &r;
  return found;
}

// The last item's drag source: the slot as payload, its name as preview.
void Source(std::uint32_t slot, const std::string& name) {
  // Works on the ImGui item submitted just before, so the call has to follow the cell's
  // InvisibleButton directly. EndDragDropSource may run only after a true Begin.
  if (!ImGui::BeginDragDropSource()) return;
  const std::int32_t v = static_cast<std::int32_t>(slot);
  ImGui::SetDragDropPayload(kPayload, &v, sizeof v);
  ImGui::TextUnformatted(name.c_str(), name.c_str() + name.size());
  ImGui::EndDragDropSource();
}

// The last item as a drop target: a dropped item of another slot moves there.
void Target(net::Session& session, std::uint32_t slot) {
  if (!ImGui::BeginDragDropTarget()) return;
  const ImGuiPayload* p = ImGui::AcceptDragDropPayload(kPayload);
  // The size is checked before the copy, and memcpy makes no demand on the payload's alignment.
  if (p && p->DataSize == static_cast<int>(sizeof(std::int32_t))) {
    std::int32_t from = 0;
    std::memcpy(&from, p->Data, sizeof from);
    // Letting go over the slot the drag began in sends no message.
    if (static_cast<std::uint32_t>(from) != slot) Move(session, static_cast<std::uint32_t>(from), slot);
  }
  ImGui::EndDragDropTarget();
}

// The name goes in as an argument rather than as the format, so a percent sign in it is shown as
// it is.
void Tip(const std::string& name, bool hint) { ImGui::SetTooltip("%s%s", name.c_str(), hint ? kHint : ""); }

// An item's icon in the square at p, and the count of a stack of credits or other money.
void Icon(GamePanels& panels, ImDrawList* dl, ImFont* f, ImVec2 p, float s, const net::InvSlot& r, bool count) {
  panels.DrawItem(dl, p.x + 7 * s, p.y + 5 * s, 44 * s, r.item, r.w8);
  if (!count || r.item < 19000 || r.item > 19999 || r.w32 <= 1) return;
  char text[16];
  // From one million on, whole thousands are shown, cut and not rounded: 1234567 becomes "1234k"
  // while 999999 stays in full. The longest result, "4294967k", fits the buffer.
  if (r.w32 >= 1000000)
    std::snprintf(text, sizeof text, "%uk", r.w32 / 1000);
  else
    std::snprintf(text, sizeof text, "%u", r.w32);
  const float size = 16 * s;
  const ImVec2 t = f->CalcTextSizeA(size, FLT_MAX, 0, text);
  // Aligned to the cell's lower right corner, 3 units in from the 54-unit edge; the black copy one
  // pixel off is drawn first so that the white count stays readable on bright icons.
  const ImVec2 q(p.x + 54 * s - 3 * s - t.x, p.y + 54 * s - t.y);
  DrawText(dl, f, size, ImVec2(q.x + 1, q.y + 1), kBlack, text);
  DrawText(dl, f, size, q, kWhite, text);
}

}  // namespace

int Cat(const std::string& family, std::uint32_t id) {
  // Tested before the family, so credits land in 5 whatever family they carry. The results index
  // kCategories and kStripe, so the numbers and the order of those tables belong together.
  if (id == net::kCredits) return 5;
  if (family == "weapon") return 1;
  if (family == "ammo" || family == "cell" || family == "powercell") return 2;
  if (family == "tool" || family == "comms" || family == "computer") return 3;
  if (family == "medicine" || family == "medical") return 4;
  return 5;
}

void PushPlainLook() {
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1.0f);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, kBack);
  ImGui::PushStyleColor(ImGuiCol_ChildBg, kBack);
  ImGui::PushStyleColor(ImGuiCol_Text, kText);
  ImGui::PushStyleColor(ImGuiCol_FrameBg, kField);
  ImGui::PushStyleColor(ImGuiCol_Border, kEdge);
}

void PopPlainLook() {
  // The counts have to equal the pushes in PushPlainLook, five colours and two variables; a style
  // added there needs its number raised here, or ImGui's stacks go out of balance.
  ImGui::PopStyleColor(5);
  ImGui::PopStyleVar(2);
}

bool PushHudFont() {
  ImFont* hud = LoginScreen::HudFont();
  if (!hud) return false;
#if IMGUI_VERSION_NUM >= 19200
  // From ImGui 1.92 on a font is pushed with a size; LegacySize is the one it was loaded with.
  ImGui::PushFont(hud, hud->LegacySize);
#else
  ImGui::PushFont(hud);
#endif
  return true;
}

ImFont* PlainFont() {
  ImFont* hud = LoginScreen::HudFont();
  return hud ? hud : ImGui::GetFont();
}

bool Press(const char* id, const char* label, ImVec2 pos, ImVec2 size, ImFont* font, float textSize, bool highlighted) {
  ImFont* f = font ? font : ImGui::GetFont();
  ImGui::SetCursorScreenPos(pos);
  // The invisible button does the hit test and comes before the painting, so the hover colour
  // belongs to this same frame. Its id has to be unique within the current ImGui id scope.
  const bool clicked = ImGui::InvisibleButton(id, size);
  const bool hovered = ImGui::IsItemHovered();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImVec2 end(pos.x + size.x, pos.y + size.y);
  dl->AddRectFilled(pos, end, hovered ? kLit : kBand);
  dl->AddRect(pos, end, highlighted ? kAmber : kEdge);
  const ImVec2 t = f->CalcTextSizeA(textSize, FLT_MAX, 0, label);
  DrawText(dl, f, textSize, ImVec2(pos.x + (size.x - t.x) * 0.5f, pos.y + (size.y - t.y) * 0.5f), kText, label);
  return clicked;
}

// An index out of range gives the nearest container's flag instead of reading past kOpen: -1 means
// the backpack, 9 the left sling. The reference lets callers read and set the flag in place.
bool& RegularWindows::PocketOpen(int index) { return this->*kOpen[std::clamp(index, 0, 4)]; }

// Draws one container window for the frame and sends the moves its clicks and drops ask for. Items
// go from the inventory copy into cell by slot, from there into shownItem and shownSlot, and only
// those two feed the grid. A bad index returns before any style is pushed.
void RegularWindows::Pocket(net::Session& session, GamePanels& panels, float m, int index) {
  if (index < 0 || index > 4) return;
  const float s = m;
  const Box& box = kBox[index];
  ImFont* f = PlainFont();
  char name[16];
  std::snprintf(name, sizeof name, "##pocket%d", index);
  // Used only until ImGui knows the window, so later the player's own placing holds. The windows
  // start staggered: index 2 opens at (74, 110) in units of the scale.
  ImGui::SetNextWindowPos(ImVec2((14 + 30 * index) * s, (50 + 30 * index) * s), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize(ImVec2(496 * s, (index == 0 ? 420 : 260) * s), ImGuiCond_FirstUseEver);
  PushPlainLook();
  const bool visible = ImGui::Begin(
      name, nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse);
  // ImGui wants End after every Begin, also when nothing of the window is visible.
  if (!visible) {
    ImGui::End();
    PopPlainLook();
    return;
  }
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImVec2 wp = ImGui::GetWindowPos(), ws = ImGui::GetWindowSize();
  const float right = wp.x + ws.x;

  // Header and close button.
  dl->AddRectFilled(wp, ImVec2(right, wp.y + 36 * s), kBand);
  dl->AddLine(ImVec2(wp.x, wp.y + 36 * s), ImVec2(right, wp.y + 36 * s), kEdge);
  DrawText(dl, f, 24 * s, At(wp, 8 * s, 6 * s), kOrange, box.title);
  ImGui::SetCursorScreenPos(ImVec2(right - 38 * s, wp.y));
  // Clears the flag only; the rest of the window is still drawn this frame, which keeps Begin and
  // End paired.
  if (ImGui::InvisibleButton("x", ImVec2(36 * s, 36 * s))) PocketOpen(index) = false;
  const ImU32 cross = ImGui::IsItemHovered() ? kOrange : kWhite;
  const ImVec2 c(right - 20 * s, wp.y + 18 * s);
  dl->AddLine(At(c, -7 * s, -7 * s), At(c, 7 * s, 7 * s), cross, 2 * s);
  dl->AddLine(At(c, -7 * s, 7 * s), At(c, 7 * s, -7 * s), cross, 2 * s);

  // The container's cells from a fresh copy of the inventory.
  const std::vector<net::InvSlot> inv = session.world.Inventory();
  // These point into inv, which therefore must stay unchanged until drawing ends; null marks an
  // empty slot.
  const net::InvSlot* cell[kMaxCells] = {};
  const int cells = box.Cells();
  // The range test keeps the index inside the array: backpack slot 40 goes to cell[40 - 38], that
  // is cell[2].
  for (const net::InvSlot& r : inv)
    if (r.item != 0 && r.slot >= box.first && r.slot <= box.last) cell[r.slot - box.first] = &r;
  int occupied = 0;
  for (int k = 0; k < cells; ++k) occupied += cell[k] != nullptr;

  const float subY = wp.y + 43 * s;
  DrawText(dl, f, 18 * s, ImVec2(wp.x + 16 * s, subY), kDim, box.subtitle);
  char count[32];
  std::snprintf(count, sizeof count, "%d / %d slots", occupied, cells);
  const float countW = f->CalcTextSizeA(18 * s, FLT_MAX, 0, count).x;
  DrawText(dl, f, 18 * s, ImVec2(right - 14 * s - countW, subY), kCount, count);
  dl->AddLine(ImVec2(wp.x, subY + 26 * s), ImVec2(right, subY + 26 * s), kRule);
  float y = subY + 26 * s + 8 * s;
  const float x0 = wp.x + 16 * s;

  // What the grid shows: every cell in slot order, or the backpack's filtered (and sorted) items.
  const net::InvSlot* shownItem[kMaxCells] = {};
  // Kept apart from the items because an empty cell has no item to ask for its slot, yet still has
  // to take drops.
  std::uint32_t shownSlot[kMaxCells] = {};
  int shown = 0;
  bool filtering = false;
  if (index == 0) {
    float x = x0;
    for (int t = 0; t < 6; ++t) {
      const float w = f->CalcTextSizeA(18 * s, FLT_MAX, 0, kCategories[t]).x;
      char id[8];
      std::snprintf(id, sizeof id, "t%d", t);
      ImGui::SetCursorScreenPos(ImVec2(x, y));
      // ImGui does not accept an invisible button of zero width, hence the minimum of one pixel.
      // The tab is set before it is compared below, so a click shows at once.
      if (ImGui::InvisibleButton(id, ImVec2(std::max(w, 1.0f), 24 * s))) filterTab = t;
      const bool current = filterTab == t;
      DrawText(dl, f, 18 * s, ImVec2(x, y), current ? kWhite : kDim, kCategories[t]);
      if (current) dl->AddLine(ImVec2(x, y + 23 * s), ImVec2(x + w, y + 23 * s), kAmber, 2 * s);
      x += w + 18 * s;
    }
    y += 30 * s;
    ImGui::SetCursorScreenPos(ImVec2(x0, y));
    const bool pushed = PushHudFont();
    ImGui::SetNextItemWidth(250 * s);
    ImGui::InputText("##find", findText, sizeof findText);
    if (pushed) ImGui::PopFont();
    if (Press("sort", "SORT A-Z", ImVec2(x0 + 260 * s, y), ImVec2(92 * s, 26 * s), f, 17 * s, sortByName))
      sortByName = !sortByName;
    y += 34 * s;
    // Bounds the string_view built from findText below, which reads up to the first zero byte.
    findText[sizeof findText - 1] = '\0';
    // Sorting alone counts as filtering too: empty cells have no name to sort by, so they leave
    // the grid.
    filtering = filterTab != 0 || findText[0] != '\0' || sortByName;
  }
  if (filtering) {
    const std::string_view find(findText);
    for (int k = 0; k < cells; ++k) {
      const net::InvSlot* r = cell[k];
      if (!r) continue;
      if (filterTab != 0 && Cat(panels.Family(r->item), r->item) != filterTab) continue;
      if (!find.empty() && !HoldsLowered(Bare(panels, r->item), find)) continue;
      // Matches close up to the front, so the grid position no longer tells the slot: if only
      // slots 40 and 45 match, they take places 0 and 1.
      shownItem[shown++] = r;
    }
    if (sortByName)
      std::sort(shownItem, shownItem + shown, [&](const net::InvSlot* a, const net::InvSlot* b) {
        // Compares bytes, so capitals come before small letters. Items of equal name have no fixed
        // order among themselves, as std::sort is not stable.
        return Bare(panels, a->item) < Bare(panels, b->item);
      });
    // Read after the sort, so each place carries the slot of the item now shown there; moves and
    // ImGui ids depend on it.
    for (int n = 0; n < shown; ++n) shownSlot[n] = shownItem[n]->slot;
  } else {
    for (int k = 0; k < cells; ++k) {
      shownItem[k] = cell[k];
      shownSlot[k] = box.first + static_cast<std::uint32_t>(k);
    }
    shown = cells;
  }

  // The grid and the hands in a scrolling region.
  ImGui::SetCursorScreenPos(ImVec2(x0, y));
  if (ImGui::BeginChild("cells", ImVec2(0, 0), ImGuiChildFlags_None)) {
    ImDrawList* cl = ImGui::GetWindowDrawList();
    const ImVec2 o = ImGui::GetCursorScreenPos();
    const float pitch = 58 * s, side = 54 * s;
    // At least one column, since the count divides below. With 464 pixels available at scale 1,
    // 462 / 58 gives 7.
    const int columns = std::max(1, static_cast<int>((ImGui::GetContentRegionAvail().x - 2) / pitch));
    const net::InvSlot* right35 = InSlot(inv, kRightHand);
    const net::InvSlot* left34 = InSlot(inv, kLeftHand);
    for (int n = 0; n < shown; ++n) {
      const std::uint32_t slot = shownSlot[n];
      const net::InvSlot* r = shownItem[n];
      // With 7 columns, n = 9 lands in column 2 of row 1.
      const ImVec2 p = At(o, static_cast<float>(n % columns) * pitch, static_cast<float>(n / columns) * pitch);
      const ImVec2 q = At(p, side, side);
      // Every cell uses the label "c", so the slot makes the id unique. It also keeps a drag tied
      // to its slot when filtering or sorting shifts the places.
      ImGui::PushID(static_cast<int>(slot));
      ImGui::SetCursorScreenPos(p);
      ImGui::InvisibleButton("c", ImVec2(side, side));
      const bool hovered = ImGui::IsItemHovered();
      const std::string& bare = Bare(panels, r ? r->item : 0);
      // Only a filled cell can be dragged, but empty ones take drops as well. Both calls refer to
      // the button above, so no other ImGui item may come between.
      if (r) Source(slot, bare);
      Target(session, slot);
      cl->AddRectFilled(p, q, hovered ? kBand : kField);
      cl->AddRect(p, q, kRule);
      if (r) {
        const int cat = Cat(panels.Family(r->item), r->item);
        if (kStripe[cat] != 0) cl->AddRectFilled(p, ImVec2(p.x + 3 * s, q.y), kStripe[cat]);
        Icon(panels, cl, f, p, s, *r, true);
        if (hovered) {
          Tip(bare, true);
          // The double click is known to ImGui for the whole screen, so the hover test around it
          // picks the cell. The right hand is filled first, then the left; with both full nothing
          // is sent.
          if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
            if (!right35)
              Move(session, slot, kRightHand);
            else if (!left34)
              Move(session, slot, kLeftHand);
          }
        }
      }
      ImGui::PopID();
    }
    // Rounds up: 32 cells in 7 columns make (32 + 6) / 7 = 5 rows. With nothing shown it is 0 and
    // the hands move to the top.
    const int rows = (shown + columns - 1) / columns;
    const float handsY = o.y + static_cast<float>(rows) * pitch + 6 * s;
    // Slots 34 and 35 lie outside every range in kBox, so the hands come from InSlot and appear
    // whatever the filter hides.
    for (const Hand& h : kHands) {
      const net::InvSlot* r = h.slot == kRightHand ? right35 : left34;
      const ImVec2 p(o.x + h.dx * s, handsY);
      const ImVec2 q = At(p, side, side);
      ImGui::PushID(static_cast<int>(h.slot));
      ImGui::SetCursorScreenPos(p);
      ImGui::InvisibleButton("h", ImVec2(side, side));
      const bool hovered = ImGui::IsItemHovered();
      const std::string& bare = Bare(panels, r ? r->item : 0);
      if (r) Source(h.slot, bare);
      Target(session, h.slot);
      cl->AddRectFilled(p, q, kField);
      cl->AddRect(p, q, kAmber);
      if (r) {
        Icon(panels, cl, f, p, s, *r, false);
        if (hovered) Tip(bare, false);
      }
      DrawText(cl, f, 16 * s, ImVec2(q.x + 8 * s, p.y + 18 * s), kDim, h.label);
      ImGui::PopID();
    }
    ImGui::SetCursorScreenPos(ImVec2(o.x, handsY));
    // Reserves a full row's height for the hands, so the scrolling region reaches a little below
    // them.
    ImGui::Dummy(ImVec2(1, 58 * s));
  }
  // Outside the if because EndChild is due even when BeginChild returned false.
  ImGui::EndChild();
  ImGui::End();
  PopPlainLook();
}

}  // namespace ui
