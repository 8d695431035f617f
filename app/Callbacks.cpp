/*
 * Builds the function objects that views and windows call later, plus the plain functions some of
 * them wrap. Most closures hold raw pointers and copy no game state, so a call reads the state of
 * that moment and the session, view, panels or list behind it must outlive the closure. Typed chat
 * goes through FixCommand before Say, except in the demo sender, which only grows its own list. A
 * walk order is turned into hundredths of a tile and checked against the route grid before it is
 * sent.
 */
#include "app/Callbacks.h"

#include <cmath>
#include <ctime>

#include "app/ConsoleStatus.h"
#include "app/Shell.h"
#include "app/ViewFeed.h"
#include "core/FixCommand.h"
#include "core/Log.h"
#include "nav/Maps.h"
#include "nav/Route.h"

namespace app {

namespace {

// Hundredths of a tile as an int; false when v is not finite or its hundredths do not fit.
bool Hundredths(float v, int* out) {
  // The product is a double because a float cannot hold the upper bound 2147483647 exactly.
  const double h = static_cast<double>(v) * 100.0;
  // Tested before the cast, since converting an out-of-range double to int is undefined. The cast
  // drops the fraction: 1.239 gives 123.
  if (!std::isfinite(h) || h < -2147483648.0 || h > 2147483647.0) return false;
  *out = static_cast<int>(h);
  return true;
}

}  // namespace

std::function<bool()> UseFaced(Shell& s) {
  Shell* sh = &s;
  return [sh] {
    if (sh->ctl.facedType == 0 || !sh->world.deckMode) return false;
    UseFixture(*sh);
    return true;
  };
}

bool HeldItems(const net::World& world, std::uint32_t id, bool own, std::uint32_t* left, std::uint32_t* right) {
  *left = 0;
  *right = 0;
  // The id is ignored for the own avatar. Should a slot occur twice, the later entry wins.
  for (const net::InvSlot& slot : own ? world.Inventory() : world.InventoryOf(id)) {
    if (slot.slot == 34) *left = slot.item;
    if (slot.slot == 35) *right = slot.item;
  }
  return true;
}

void HandWorldCallbacks(Shell& s) {
  net::World* world = &s.session.world;
  // Points at the vector, not at its bytes, so the console callback still works after the record
  // is refilled or resized.
  const std::vector<std::uint8_t>* rec = &s.shipRec;
  render::WorldView& v = s.world;
  v.heldFn = [world](std::uint32_t id, bool own, std::uint32_t* a, std::uint32_t* b) {
    return HeldItems(*world, id, own, a, b);
  };
  v.personFn = [world](std::uint32_t id, int* body, int* face, std::vector<net::InvSlot>* slots) {
    return world->Person(id, body, face, slots);
  };
  v.lookFn = [world](std::uint32_t id, std::uint32_t* a, std::uint32_t* b) { return world->Look(id, a, b); };
  v.consoleStatusFn = [rec](std::uint32_t type) { return ConsoleStatus(*rec, type); };
}

ui::ChatSend DemoSender(std::vector<net::ChatLine>& list) {
  std::vector<net::ChatLine>* lines = &list;
  return [lines](const std::string& text, int channel) {
    net::ChatLine l;
    // Numbering continues from the last line: after 41 comes 42, and an empty list starts at 1.
    l.number = lines->empty() ? 1 : lines->back().number + 1;
    l.time = static_cast<std::int64_t>(std::time(nullptr));
    l.kind = channel > 0 ? 1 : 0;
    l.own = true;
    l.channel = channel == 1 ? "Global" : channel == 2 ? "Fleet" : channel == 3 ? "Faction" : "";
    l.speaker = "Jessa Morrow";
    l.text = text;
    lines->push_back(std::move(l));
  };
}

ui::ChatSend SaySender(net::Session& session) {
  net::Session* ses = &session;
  return [ses](const std::string& text, int channel) { ses->Say(core::FixCommand(text), channel); };
}

ui::ChatSend ChatSender(net::Session& session) {
  net::Session* ses = &session;
  return [ses](const std::string& text, int channel) {
    const std::string fixed = core::FixCommand(text);
    if (fixed != text) core::Log("CMDFIX: '%s' -> '%s'", text.c_str(), fixed.c_str());
    ses->Say(fixed, channel);
  };
}

bool WalkTo(net::Session& session, const render::WorldView& view, float x, float z) {
  int tx = 0, tz = 0;
  // Both coordinates are checked before anything is sent, so a bad z cannot cause half an order.
  if (!Hundredths(x, &tx) || !Hundredths(z, &tz)) return false;
  const net::WorldInfo own = session.Get().info;
  if (std::shared_ptr<const nav::Grid> grid = nav::Maps::Of(view.mapId)) {
    // Height is in hundredths and rounds to the nearest level: 249 gives 2, 250 gives 3. Level 0
    // is used off a deck grid or when the result is not positive.
    const int up = (own.height + 50) / 100;
    const int level = grid->deck && up > 0 ? up : 0;
    const nav::Spot from{static_cast<float>(own.x), static_cast<float>(own.z)};
    const nav::Spot to{static_cast<float>(tx), static_cast<float>(tz)};
    if (nav::RouteTo(*grid, level, from, to, 20000).empty()) return false;
  }
  // A deck level becomes hundredths, so deck 3 is sent as 300. A height that is not finite is sent
  // as 0, because casting it to int is undefined.
  const float height = view.deckMode ? static_cast<float>(view.deckLevel) * 100.0f : view.HeightAt(x, z);
  session.WalkTo(tx, std::isfinite(height) ? static_cast<int>(height) : 0, tz, true, 0);
  return true;
}

std::function<bool(float, float)> WalkToFn(Shell& s) {
  net::Session* ses = &s.session;
  const render::WorldView* view = &s.world;
  return [ses, view](float x, float z) { return WalkTo(*ses, *view, x, z); };
}

std::string ItemName(const ui::GamePanels& panels, unsigned id) {
  auto it = panels.itemNames.find(id);
  // An entry with an empty name falls back like a missing one.
  return it != panels.itemNames.end() && !it->second.empty() ? it->second : std::string("item");
}

std::function<std::string(unsigned)> ItemNameFn(Shell& s) {
  const ui::GamePanels* panels = &s.panels;
  return [panels](unsigned id) { return ItemName(*panels, id); };
}

std::function<void(ImDrawList*, float, float, float, unsigned)> ItemIconFn(Shell& s) {
  ui::GamePanels* panels = &s.panels;
  return [panels](ImDrawList* list, float x, float y, float size, unsigned id) {
    panels->DrawItem(list, x, y, size, id, 0);
  };
}

ui::GamePanels::DeckProbe DeckProbeOf(net::Session& session, const render::WorldView& view) {
  ui::GamePanels::DeckProbe p;
  // Off a deck plan the callbacks stay unset. On one, the deck count, size and own deck are fixed
  // now, while the lambdas read live data.
  if (!view.deckMode) return p;
  p.decks = view.deckCount;
  p.size = view.deckSide;
  p.ownDeck = view.deckLevel;
  const render::WorldView* v = &view;
  p.tileType = [v](int deck, int x, int z) { return static_cast<std::uint32_t>(v->DeckType(deck, x, z)); };
  p.cellState = [v](int deck, int x, int z) { return v->DeckCell(deck, x, z); };
  net::Session* ses = &session;
  p.crew = [ses] {
    std::vector<ui::GamePanels::DeckProbe::Crew> out;
    for (const net::DrawObject& o : ses->view.Objects()) {
      if ((o.kind < 3 || o.kind > 5) || o.name.empty()) continue;
      ui::GamePanels::DeckProbe::Crew c;
      c.deck = static_cast<int>(o.deck);
      c.x = o.x / 100;
      c.z = o.z / 100;
      // Own is tested first, so the own avatar gives 0 even with kind 5; other people of kind 5
      // give 1, kinds 3 and 4 give 2.
      c.who = o.own ? 0 : o.kind == 5 ? 1 : 2;
      c.name = o.name;
      out.push_back(std::move(c));
    }
    return out;
  };
  return p;
}

}  // namespace app
