// "people/layers.txt" and "people/held.txt" of any content through both readers, and the plan of a person wearing
// every item the tables name: sheet names stay within 63 characters, at most eight sheets are drawn.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "render/people/ClassicPeople.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::map<std::uint32_t, render::classic::LayerRow> layers;
  std::map<std::uint32_t, render::classic::HeldRow> held;
  render::classic::ReadLayers(text, layers);
  render::classic::ReadHeld(text, held);
  for (const auto& [item, row] : held)
    if (row.sheet.empty() || row.sheet.size() > 63) __builtin_trap();

  render::PersonWorn person;
  person.valid = true;
  // Slots run from 8 to 16 and start over, so a tenth item shares slot 8 with the first.
  std::uint32_t slot = 8;
  for (const auto& [item, row] : layers) {
    net::InvSlot s;
    s.slot = slot;
    s.item = item;
    // The unsigned product wraps, giving each item its own repeatable value.
    s.w8 = item * 2654435761u;
    person.slots.push_back(s);
    slot = slot == 16 ? 8 : slot + 1;
    // Tested after the push, so at most 65 slots come from the layers table.
    if (person.slots.size() > 64) break;
  }
  if (!held.empty()) {
    net::InvSlot s;
    s.slot = 35;
    s.item = held.begin()->first;
    person.slots.push_back(s);
  }
  render::StoredBody body;
  body.geo = 1;
  body.frameCount = 3;
  render::classic::Input in;
  in.bodyType = 11001;
  in.person = &person;
  // Any body name yields this one body, which must outlive the plan call; a sheet's number is the
  // length of its name.
  const render::classic::Loaders load{[&](const std::string&) { return &body; },
                                      [](const std::string& f) { return static_cast<std::uint32_t>(f.size()); }};
  render::classic::Plan plan;
  if (!render::classic::MakePlan(in, {&layers, &held}, load, plan)) __builtin_trap();
  for (const render::classic::Part& p : plan.parts) {
    // The body has 3 frames, so 2 is the last valid frame; the negated range also catches a NaN
    // blend.
    if (p.layers.size() > 8 || p.frames.a < 0 || p.frames.b > 2 || !(p.frames.t >= 0 && p.frames.t <= 1))
      __builtin_trap();
  }
  return 0;
}
