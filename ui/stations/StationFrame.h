#pragma once
// What the command station's panels get each frame (this folder only): the fitted canvas, the link, the time and
// the parts of the newest "state" reply they read.
#include "core/Json.h"
#include "ui/stations/Canvas.h"

namespace net {
class Session;
class SideLink;
}  // namespace net

namespace ui {

struct StationFrame {
  const canvas::L& l;
  net::Session& session;
  net::SideLink& link;
  float u;                 // the interface scale
  double now;              // interface seconds
  const net::Json& state;  // the reply root (null before the first)
  const net::Json& st;     // its "station" object
  const net::Json& ro;     // the station's "readouts"
};

}  // namespace ui
