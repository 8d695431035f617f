#pragma once
// The fleet-command station and the engineering console.
//
// This first form keeps the members the shell reads and writes; the consoles
// are not drawn yet.
#include <string>

namespace ui {

class CommandStation {
 public:
  bool openAstro = false;  // the open-astrogation request
};

class EngineeringConsole {
 public:
  explicit EngineeringConsole(std::string text) : status(std::move(text)) {}
  std::string status;
  bool demo = false;
  bool classicView = false;
};

}  // namespace ui
