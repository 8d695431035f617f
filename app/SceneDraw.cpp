/*
 * Draws the frame's one 3D scene between the Begin and End of the post-processing chain, and fills
 * two textures with space pictures. DrawScene settles the flags first, then one branch of its
 * switch draws; the outside and world branches also hand their camera values to s.fx, which must
 * happen before End. The off-screen functions borrow the same s.space renderer as the outside
 * view: they raise a mode flag, draw into their own target, lower the flag and bind the default
 * target again. Everything passes through Shell, so a flag left set would change the next picture.
 */
#include "app/SceneDraw.h"

#include <algorithm>
#include <cstdint>

#include "app/Callbacks.h"
#include "app/Scene.h"
#include "app/Shell.h"
#include "core/Log.h"
#include "rhi/Device.h"
#include "ui/panels/GearJobs.h"

namespace app {

namespace {

const net::SpaceInfo kNoSpace;  // the backdrop's picture when it reads none

// The star map: focused once on the own ship, or on "Sol" when there is none.
void DrawStarMap(Shell& s) {
  render::StarMap& starMap = s.starMap;
  const net::SpaceInfo& sp = s.session.view.Space();
  // Points into the view's contact list, so it must not be kept beyond this call.
  const net::SpaceContact* own = nullptr;
  for (const net::SpaceContact& c : sp.contacts)
    if (c.id == sp.ownShip) own = &c;
  double gx = 0, gy = 0, gz = 0;
  if (own) {
    // Galactic coordinates are scaled down by a million for the map: 2,500,000 becomes 2.5.
    gx = own->galX / 1e6;
    gy = own->galY / 1e6;
    gz = own->galZ / 1e6;
    // The map is centred on the ship just on the first pass; afterwards the centre is left alone
    // while gx, gy and gz still follow the ship.
    if (!s.starMapSeen) {
      starMap.centre[0] = gx;
      starMap.centre[1] = gy;
      starMap.centre[2] = gz;
    }
  } else if (!s.starMapSeen) {
    int sol = starMap.Find("Sol");
    // The index is checked against the table size as well as for a negative result before it is
    // used on xs, ys and zs.
    if (sol >= 0 && sol < static_cast<int>(starMap.ids.size())) {
      starMap.sel = sol;
      starMap.centre[0] = starMap.xs[sol];
      starMap.centre[1] = starMap.ys[sol];
      starMap.centre[2] = starMap.zs[sol];
    }
  }
  // Set even when neither a ship nor Sol was found, so the search for a first focus is not
  // repeated on each pass.
  s.starMapSeen = true;
  starMap.Draw(s.w, s.h, s.now, own != nullptr, gx, gy, gz, own ? own->destSystem : 0, &s.labels);
}

// Ships landed on or flying low over the shown ground map, drawn into the world frame just finished.
void DrawGroundShips(Shell& s) {
  render::WorldView& v = s.world;
  if (v.deckMode || !s.spaceOk) return;
  // The own object tells which map is shown; 0 stands for no map and ends the drawing.
  std::uint32_t map = 0;
  for (const net::DrawObject& o : s.session.view.Objects())
    if (o.own) map = o.map;
  if (map == 0) return;
  const net::SpaceInfo& sp = s.session.view.Space();
  const render::SpaceView::WorldLight light{v.lastLight.dir, v.lastLight.col, v.lastLight.sky, v.lastLight.ground};
  for (const net::SpaceContact& c : sp.contacts) {
    // Ships count when they are on the shown map with a location from 10000 to 10008; 10000 itself
    // is the landed case.
    if (c.w96 != map || c.location < 10000 || c.location > 10008) continue;
    const float x = c.x / 100, z = c.z / 100;
    const bool landed = c.location == 10000;
    // Altitude and ground height in hundredths of a tile, subtracted in floating point.
    const double above = static_cast<double>(c.altitude) - static_cast<double>(v.HeightAt(x, z));
    // An altitude of 1250 over a ground height of 1000 gives a lift of 2.5. A ship below the
    // ground height is clamped to lift 0, and a landed one ignores its altitude.
    const float lift = landed ? 0.0f : static_cast<float>(std::max(0.0, above) * 0.01);
    // The height of the drawn mesh is the base the ship stands on; without terrain geometry the
    // base is 0.
    const float ground = v.terrainGeo != 0 ? v.MeshHeight(x, z) : 0.0f;
    s.space.DrawShipWorld(v.lastVP, v.lastEye, light, c.shipClass, {x, ground + lift, z}, 0, landed ? 0.1f : 1.0f,
                          s.now, landed ? -1e9f : ground);
  }
}

// The world view, with the deck light and the carried gear refreshed once a second.
void DrawWorld(Shell& s) {
  if (s.now - s.recT > 1.0) {
    // Stamped before the gear check below, so that check passes on this same pass and on those
    // within the next 0.05 seconds.
    s.recT = s.now;
    s.session.world.OwnRecord(s.shipRec);
    s.world.RefreshShipState();
    // Covers half of the remaining gap at each refresh, so the light fades: from 0 towards 1 it
    // goes 0.5, 0.75, 0.875.
    s.world.deckPower += (DeckLightTarget(s.shipRec) - s.world.deckPower) * 0.5f;
  }
  // The carried gear follows the real inventory on the refresh's pass.
  if (s.now - s.recT < 0.05 && s.world.gear.fromInventory)
    ui::GearFromInventory(s.session.world.Inventory(), s.world.gear);
  HandWorldCallbacks(s);
  s.world.gfx.samples = s.effects ? s.fx.samplesUsed : 0;
  s.world.Draw(s.w, s.h, s.now, &s.labels);
  if (s.effects) {
    // Read after Draw, so that the effects work with the camera and sun of the picture they are
    // applied to.
    const render::WorldView::PostInputs& in = s.world.postInputs;
    s.fx.haveDepth = in.valid;
    s.fx.zNear = in.near;
    s.fx.zFar = in.far;
    s.fx.tanHalfFov = in.tanHalf;
    s.fx.aspect = in.aspect;
    s.fx.sunUv[0] = in.sun[0];
    s.fx.sunUv[1] = in.sun[1];
    s.fx.sunShaft = in.shafts;
  }
  DrawGroundShips(s);
}

// Draws space into a fixed 960 by 432 texture, only while the bridge is open on a deck and the
// space renderer is usable.
void DrawViewscreen(Shell& s) {
  if (!(s.bridgeOpen && s.inWorld && s.spaceOk && s.world.deckMode)) return;
  // Created on first use and then kept; the size is constant, so it needs no rebuilding when the
  // window changes.
  if (!s.viewTarget) {
    rhi::TexDesc td;
    td.width = 960;
    td.height = 432;
    td.wrap = 1;
    s.viewTex = rhi::g->CreateTexture(td);
    rhi::TargetDesc tg;
    tg.colorTex = s.viewTex;
    tg.depthRb = 1;
    tg.width = 960;
    tg.height = 432;
    s.viewTarget = rhi::g->CreateTarget(tg);
  }
  rhi::g->BindTarget(s.viewTarget);
  rhi::g->Viewport(0, 0, 960, 432);
  static const float kBlack[4] = {0, 0, 0, 1};
  rhi::g->Clear(kBlack, true);
  s.space.viewscreen = true;
  s.space.highlight = s.panels.lockedTarget;
  s.space.Draw(960, 432, s.now, s.session.view.Space(), nullptr);
  // The flag must be lowered again, because the outside view and the backdrop draw through the
  // same renderer.
  s.space.viewscreen = false;
  rhi::g->BindTarget(0);
  rhi::g->Viewport(0, 0, s.w, s.h);
}

// Keeps s.world.backdropTex either at a freshly drawn picture or at 0. Each early return clears
// it, so the world is not left with an outdated texture.
void DrawBackdrop(Shell& s) {
  bool want = s.inWorld && s.spaceOk && !s.outsideView && !s.starMapOpen && s.world.gfx.classic &&
              !SDL_getenv("OVNOBACKDROP") && s.cs.backdrop;
  const net::SpaceContact* own = nullptr;
  // When no backdrop is wanted the empty picture is used: no own ship is found, and the branch for
  // a missing ship does the clearing.
  const net::SpaceInfo& sp = want && s.world.deckMode ? s.session.view.Space() : kNoSpace;
  for (const net::SpaceContact& c : sp.contacts)
    if (c.id == sp.ownShip) own = &c;
  if (!own) {
    s.world.backdropTex = 0;
    // lastLog holds the last state logged, so a line is written on a change and not on every
    // frame.
    if (s.lastLog != 0) {
      s.lastLog = 0;
      core::Log("[backdrop] state %d planet %u contacts %zu", 0, 0u, sp.contacts.size());
    }
    return;
  }
  // Other contacts matter only when they are in the own ship's system.
  bool others = false;
  for (const net::SpaceContact& c : sp.contacts)
    if (c.id != own->id && c.system == own->system) others = true;
  bool draw = false;
  int state = BackdropState(own->planet, others, own->warp != 0, &draw);
  if (state != s.lastLog) {
    s.lastLog = state;
    core::Log("[backdrop] state %d planet %u contacts %zu", state, own->planet, sp.contacts.size());
  }
  if (!draw) {
    s.world.backdropTex = 0;
    return;
  }
  int bw = BackdropSide(s.w), bh = BackdropSide(s.h);
  // The target is rebuilt only when the side lengths derived from the window change. Target and
  // texture are replaced together, and the new size is stored for the next comparison.
  if (bw != s.bdW || bh != s.bdH) {
    rhi::g->DestroyTarget(s.bdFbo);
    rhi::g->DestroyTexture(s.bdTex);
    rhi::TexDesc td;
    td.width = bw;
    td.height = bh;
    td.wrap = 1;
    s.bdTex = rhi::g->CreateTexture(td);
    rhi::TargetDesc tg;
    tg.colorTex = s.bdTex;
    tg.depthRb = 1;
    tg.width = static_cast<std::uint32_t>(bw);
    tg.height = static_cast<std::uint32_t>(bh);
    s.bdFbo = rhi::g->CreateTarget(tg);
    s.bdW = bw;
    s.bdH = bh;
  }
  rhi::g->BindTarget(s.bdFbo);
  rhi::g->Viewport(0, 0, bw, bh);
  s.space.backdrop = true;
  s.space.Draw(bw, bh, s.now, sp, nullptr);
  s.space.backdrop = false;
  // Puts the shared camera back to its fixed direction and angle, so the next user of s.space does
  // not depend on what this drawing left there.
  const float fwd[3] = {0, 0, 1}, up[3] = {0, 1, 0};  // the fixed camera's defaults
  for (int i = 0; i < 3; ++i) {
    s.space.camFwd[i] = fwd[i];
    s.space.camUp[i] = up[i];
  }
  s.space.fovY = 0.785398f;
  rhi::g->BindTarget(0);
  rhi::g->Viewport(0, 0, s.w, s.h);
  s.world.backdropTex = s.bdTex;
}

}  // namespace

void DrawScene(Shell& s) {
  // Must come before ChooseScene, which would otherwise still see an open star map that cannot be
  // drawn.
  if (!s.starOk) s.starMapOpen = false;
  s.outsideView = KeepOutside(s.outsideView, s.inWorld, s.world.deckMode);
  // Begin runs only when the chain is usable. If it fails, effects is false, the scene goes
  // straight to the window with a plain viewport, and End is skipped.
  s.effects = s.fxOk && s.fx.Begin(s.w, s.h);
  if (!s.effects) rhi::g->Viewport(0, 0, s.w, s.h);
  switch (ChooseScene(s.inWorld, s.starMapOpen, s.outsideView, s.gameUi)) {
    case Scene::StarMap: DrawStarMap(s); break;
    case Scene::Outside:
      s.space.weaponFit = s.session.world.Hardpoints();
      s.space.highlight = s.panels.lockedTarget;
      s.space.Draw(s.w, s.h, s.now, s.session.view.Space(), &s.labels);
      if (s.effects) {
        const render::SpaceView::PostInputs& in = s.space.post;
        s.fx.haveDepth = in.valid ? 1 : 0;
        s.fx.zNear = in.zNear;
        s.fx.zFar = in.zFar;
        s.fx.tanHalfFov = in.tanHalfFov;
        s.fx.aspect = in.aspect;
        s.fx.sunUv[0] = in.sunUv[0];
        s.fx.sunUv[1] = in.sunUv[1];
        s.fx.sunShaft = in.sunShaft;
      }
      break;
    case Scene::World: DrawWorld(s); break;
    case Scene::Showroom: s.showroom.Draw(s.w, s.h, s.now); break;
    case Scene::None: break;
  }
  if (s.effects) s.fx.End();
}

void DrawSpacePictures(Shell& s) {
  DrawViewscreen(s);
  DrawBackdrop(s);
}

}  // namespace app
