#pragma once
// The avatar's gear choices.
#include <cstdint>

namespace render {

struct Loadout {
  int garb = 0;
  bool independent = false;  // independent-ship gear
  int rank = 0;
  int tier[3] = {-1, -1, -1};  // weapon tier per slot (-1 none)
  int belt = 0;
  bool backpack = false;
  bool shield = false;
  int civilian = 0;             // civilian style
  int maker[3] = {-1, -1, -1};  // maker style row per weapon slot (-1 none)
  bool realInventory = false;   // carry the real inventory instead of the choices
};

}  // namespace render
