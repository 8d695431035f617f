// The classic person drawing on the recording device: the body's uniforms (sheet slots, blended matrices, zone
// mask, stand-off), the extra parts, the first-person view model, the person callback's pace, the debug switches
// and the scene pass's call.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "render/world/WorldView.h"
#include "tests/render/LogLines.h"
#include "tests/support/FakeDevice.h"
#include "tests/support/SkbFixtures.h"
#include "tests/support/WorldFixtures.h"

namespace {

using logcheck::LogCount;
using render::WorldView;
constexpr float kPi = 3.14159265358979f;

// The uniforms of the regular people program in effect at one draw, by name.
struct DrawnBody {
  // The geometry bound at the draw, compared with GeoOf to tell which body or part was drawn.
  std::uint32_t geo = 0;
  std::array<std::uint32_t, 32> textures{};
  // Integer uniforms are stored as floats too, so sampler slots, counts and matrices all share one
  // map.
  std::map<std::string, std::vector<float>> u;
  // A uniform that was not uploaded reads as -999, which no check here expects, so a missing
  // upload fails instead of passing for 0.
  float One(const std::string& n) const {
    const auto it = u.find(n);
    return it == u.end() || it->second.empty() ? -999 : it->second[0];
  }
};

// Matrices are column-major: model moves by (3, 0, 4) and vp doubles x and y, so a product in the
// wrong order or a dropped factor shows in the numbers.
struct ClassicDraw : testing::Test {
  test::FakeDevice dev;
  // Takes the address of dev, so dev has to stay declared above it: members are built in order and
  // destroyed in reverse.
  test::Install in{&dev};
  WorldView v;
  std::string root = test::FreshFolder("classic-draw");
  const Mat4 model{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 0, 4, 1}};
  const Mat4 vp{{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

  void SetUp() override {
    // The switches may be set in the shell that runs the tests, or left over from a test that
    // stopped at a failed ASSERT; they would change the palette, the layer count and the log.
    unsetenv("OVZDBG");
    unsetenv("OVPLAY");
    unsetenv("OVPDBG");
    v.hourSwitch = [] { return static_cast<const char*>(nullptr); };
    ASSERT_TRUE(v.Init());
    ASSERT_NE(v.progRegularPeople, 0u);
    v.dataRoot = root;
    Body("terran_m");
  }
  // The 2 gives the body two bones, hence the 32 floats expected in uBones. The frame count must
  // reach past the frame a test animates to.
  void Body(const std::string& name, std::uint32_t frames = 530, int zone = 0) {
    test::WriteBytes(root + "people/" + name + ".skb", test::SkbBytes(test::QuadBody(zone, 2, frames)));
  }
  void Sheet(const std::string& file) { ASSERT_TRUE(test::WritePng(root + "people/" + file, 1, 1)); }
  static net::DrawObject Person(std::uint32_t id, std::uint32_t type) {
    net::DrawObject o;
    o.id = id;
    o.kind = 5;
    o.model = type;
    return o;
  }
  // Draws one person as the scene pass does (program current) and returns each body drawn.
  std::vector<DrawnBody> Draw(const net::DrawObject& o, int mode, float speed, float phase, double time) {
    // Reset comes before UseProgram because Drawn learns the current program from the recorded
    // calls; a program bound before the reset would be unknown to it and the draws would be
    // skipped.
    dev.ResetCalls();
    dev.UseProgram(v.progRegularPeople);
    v.DrawPerson(o, mode, speed, phase, time, model, vp);
    return Drawn();
  }
  // Replays the recorded calls and takes a snapshot of the uniforms at each indexed draw of the
  // people program. Values carry over from one draw to the next, as in a real program object, so a
  // uniform uploaded once shows up in each later body.
  std::vector<DrawnBody> Drawn() const {
    std::map<int, std::string> names;
    // Recorded calls carry only the uniform's location, so the name-to-location table is turned
    // round.
    for (const auto& [n, loc] : dev.ProgramOf(v.progRegularPeople)->locations) names[loc] = n;
    std::vector<DrawnBody> out;
    std::map<std::string, std::vector<float>> now;
    std::size_t draw = 0;
    std::uint32_t prog = 0;
    for (const test::Call& c : dev.calls) {
      if (c.op == "UseProgram") prog = static_cast<std::uint32_t>(c.args[0]);
      if (prog != v.progRegularPeople) continue;
      // A call without arguments looks up -1, the location that stands for no uniform, and so
      // finds no name.
      const auto n = names.find(static_cast<int>(c.args.empty() ? -1 : c.args[0]));
      if (c.op == "SetInt" || c.op == "SetFloat") {
        if (n != names.end()) now[n->second] = {static_cast<float>(c.args[1])};
      } else if (c.op.rfind("Set", 0) == 0 && c.op != "SetDepthFunc" && c.op != "SetBlendFunc") {
        // Arrays and matrices arrive in floats, not in args. The two state setters are excluded
        // because their first argument is no location and could match one by chance.
        if (n != names.end()) now[n->second] = c.floats;
      } else if (c.op == "DrawIndexed") {
        while (draw < dev.draws.size() && dev.draws[draw].call.op != "DrawIndexed") ++draw;
        DrawnBody b;
        b.geo = dev.draws[draw].state.geometry;
        b.textures = dev.draws[draw].state.textures;
        b.u = now;
        out.push_back(b);
        ++draw;
      }
    }
    return out;
  }
  // Gives 0 when the view has no such body.
  std::uint32_t GeoOf(const std::string& name) {
    const WorldView::SkBody* b = v.Body(name);
    return b ? b->geo : 0;
  }
};

TEST_F(ClassicDraw, BodyWithEightSheetSlotsAndBlendedMatrices) {
  Sheet("s24001_m.png");
  Sheet("s24010_m.png");
  // Walking at r = 0.2625 of the cycle: frame 10.25, between frames 10 and 11.
  const std::vector<DrawnBody> d = Draw(Person(9, 11001), 0, 0.3f, 0.2625f * 2 * kPi, 0);
  ASSERT_EQ(d.size(), 1u);
  const DrawnBody& b = d[0];
  EXPECT_EQ(b.geo, GeoOf("terran_m"));
  // All eight samplers get their units 8 to 15, though only two layers are in use.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(b.One("uLay[" + std::to_string(i) + "]"), 8 + i) << i;
  EXPECT_EQ(b.One("uLayN"), 2);
  EXPECT_EQ(b.textures[8], v.PeopleTex("s24001_m.png"));
  EXPECT_EQ(b.textures[9], v.PeopleTex("s24010_m.png"));
  // Units beyond the layer count are empty, so no sheet of an earlier draw stays bound.
  for (int u = 10; u < 16; ++u) EXPECT_EQ(b.textures[u], 0u) << u;
  // Eight colours of three floats. Entries past the two layers in use are uploaded as zeros.
  const std::vector<float>& c = b.u.at("uLayC");
  ASSERT_EQ(c.size(), 24u);
  EXPECT_FLOAT_EQ(c[0], 0.8f);   // skin
  EXPECT_FLOAT_EQ(c[5], 0.88f);  // default clothes
  for (std::size_t i = 6; i < 24; ++i) EXPECT_EQ(c[i], 0) << i;
  const std::vector<float>& m = b.u.at("uBones");
  ASSERT_EQ(m.size(), 32u);
  for (int bone = 0; bone < 2; ++bone) {
    // The test body stores the frame number as the y translation and the bone number as z, so the
    // blend can be read off directly: 0.75 * 10 + 0.25 * 11 = 10.25.
    EXPECT_NEAR(m[bone * 16 + 13], 10.25f, 1e-3f) << "frames 10 and 11 blended";
    EXPECT_FLOAT_EQ(m[bone * 16 + 14], static_cast<float>(bone));
    EXPECT_FLOAT_EQ(m[bone * 16 + 0], 1);
  }
  EXPECT_EQ(b.One("uZoneMask"), 0);
  EXPECT_EQ(b.One("uPuff"), 0);
  ASSERT_EQ(b.u.at("uPal").size(), 21u);
  const std::vector<float> mvp = b.u.at("uMVP"), mdl = b.u.at("uModel");
  // vp * model: x is 2 * 3 = 6, while z keeps its 4 because vp scales only x and y.
  EXPECT_FLOAT_EQ(mvp[12], 6);
  EXPECT_FLOAT_EQ(mvp[14], 4);
  EXPECT_FLOAT_EQ(mdl[12], 3);
}

TEST_F(ClassicDraw, NineSheetsBindEightAndNoSheetsPuff) {
  std::string layers;
  v.personFn = [](std::uint32_t, int* race, int* variant, std::vector<net::InvSlot>* worn) {
    *race = 0;
    *variant = 0;
    // Slots 8 to 16 make nine worn items, one more than there are sheet units.
    for (std::uint32_t s = 8; s <= 16; ++s) {
      net::InvSlot slot;
      slot.slot = s;
      slot.item = 500 + s;
      worn->push_back(slot);
    }
    return true;
  };
  for (int s = 8; s <= 16; ++s) {
    // Each row is item, sheet, slot: slot 8 gives "508 30008 8", which leads to s30008_m.png.
    layers += std::to_string(500 + s) + " " + std::to_string(30000 + s) + " " + std::to_string(s) + "\n";
    Sheet("s" + std::to_string(30000 + s) + "_m.png");
  }
  test::WriteBytes(root + "people/layers.txt", layers);
  std::vector<DrawnBody> d = Draw(Person(9, 11001), 0, 0, 0, 0);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].One("uLayN"), 8);
  // Unit u holds the sheet of slot u, so the one left out is the last, 30016 of slot 16.
  for (int u = 8; u < 16; ++u) EXPECT_EQ(d[0].textures[u], v.PeopleTex("s" + std::to_string(30000 + u) + "_m.png"));

  // A person without any sheet: no layers, the stand-off on.
  WorldView bare;
  // This view is not initialised and borrows the program of v. It has no person callback, so the
  // sheets lying in the same folder are not worn by anybody.
  bare.dataRoot = root;
  bare.progRegularPeople = v.progRegularPeople;
  dev.ResetCalls();
  dev.UseProgram(v.progRegularPeople);
  bare.DrawPerson(Person(9, 11001), 0, 0, 0, 0, model, vp);
  d = Drawn();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].One("uLayN"), 0);
  EXPECT_EQ(d[0].One("uPuff"), 1);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(d[0].One("uLay[" + std::to_string(i) + "]"), 8 + i);
  EXPECT_EQ(d[0].u.at("uLayC"), std::vector<float>(24, 0));
}

TEST_F(ClassicDraw, ExtraPartsAndTheViewModel) {
  for (const char* b : {"eva", "r12", "r6006"}) Body(b, 40);
  Sheet("s24901_m.png");
  test::WriteBytes(root + "people/held.txt", "7001 12 -\n");
  v.personFn = [](std::uint32_t, int*, int*, std::vector<net::InvSlot>* worn) {
    // The list is deliberately not in drawing order: the held item 7001 comes first, yet its part
    // r12 is drawn third, after the body and eva.
    for (const auto& [slot, item] :
         std::vector<std::pair<std::uint32_t, std::uint32_t>>{{35, 7001}, {24, 17003}, {5, 13102}}) {
      net::InvSlot s;
      s.slot = slot;
      s.item = item;
      worn->push_back(s);
    }
    return true;
  };
  // A phase of 3 pi is one and a half cycles, so r = 0.5 and the frame is 15. Together with frame
  // 10.25 at r = 0.2625 in the first test this fits 5 + 20 r.
  std::vector<DrawnBody> d = Draw(Person(9, 11001), 0, 0.3f, 3 * kPi, 0);
  ASSERT_EQ(d.size(), 4u);
  const std::uint32_t geos[4] = {GeoOf("terran_m"), GeoOf("eva"), GeoOf("r12"), GeoOf("r6006")};
  const float masks[4] = {0, 0, 64, 64};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(d[i].geo, geos[i]) << i;
    EXPECT_EQ(d[i].One("uZoneMask"), masks[i]) << i;
    // The body is left out because it has no sheet here, which turns its stand-off on. The parts
    // keep it off even with no layers, as r12 shows.
    if (i > 0) { EXPECT_EQ(d[i].One("uPuff"), 0) << i; }
    EXPECT_NEAR(d[i].u.at("uBones")[13], 15, 1e-3f) << i << ": frame 15 on every part";
  }
  EXPECT_EQ(d[1].One("uLayN"), 1);
  EXPECT_EQ(d[1].textures[8], v.PeopleTex("s24901_m.png"));
  EXPECT_EQ(d[2].One("uLayN"), 0);
  EXPECT_FLOAT_EQ(d[2].u.at("uPal")[6], 0.42f);  // zone 2 grey
  EXPECT_FLOAT_EQ(d[3].u.at("uPal")[6], 0.3f);   // holster brown

  // Mode 99: the held item only, on identity matrices.
  d = Draw(Person(9, 11001), 99, 0.3f, 3 * kPi, 0.5);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].geo, GeoOf("r12"));
  const float id[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const std::vector<float>& m = d[0].u.at("uBones");
  ASSERT_EQ(m.size(), 32u);
  // Both bones are compared with the same identity; an animated item would show its frame number
  // at index 13 of each matrix.
  for (int i = 0; i < 32; ++i) EXPECT_EQ(m[i], id[i % 16]) << i;
}

TEST_F(ClassicDraw, PersonCallbackOnceASecondAndWhenTheClockRunsBack) {
  std::vector<std::uint32_t> asked;
  v.personFn = [&](std::uint32_t id, int* race, int*, std::vector<net::InvSlot>*) {
    asked.push_back(id);
    *race = 6;
    return true;
  };
  // The entry is renewed only when more than a second has passed: 11.0 is exactly one second after
  // 10 and does not ask, 11.01 does. Going back to 5 asks at once and restarts the count from
  // there, so 5.9 is too early and 6.2 asks again.
  const struct {
    double time;
    std::size_t calls;
  } steps[] = {{10, 1}, {10.5, 1}, {11.0, 1}, {11.01, 2}, {11.5, 2}, {5, 3}, {5.9, 3}, {6.2, 4}};
  for (const auto& s : steps) {
    Draw(Person(9, 11001), 0, 0, 0, s.time);
    EXPECT_EQ(asked.size(), s.calls) << s.time;
  }
  // Only 0.1 s after the last question, but person 10 has no entry yet, so the callback runs.
  Draw(Person(10, 11001), 0, 0, 0, 6.3);
  EXPECT_EQ(asked.size(), 5u) << "an entry per person";
  EXPECT_EQ(asked.back(), 10u);
  EXPECT_TRUE(v.worn[9].valid);
  EXPECT_EQ(v.worn[9].race, 6);
  // Without a callback the entry is invalid: the body comes from the body type.
  v.personFn = nullptr;
  Draw(Person(9, 11001), 0, 0, 0, 20);
  EXPECT_FALSE(v.worn[9].valid);
  EXPECT_EQ(LogCount("People: no body tokavi_m"), 1) << "asked only while the entry said race 6";
}

TEST_F(ClassicDraw, NobodyWithoutBodiesAndEachMissingNameOnce) {
  std::filesystem::remove(root + "people/terran_m.skb");
  // Three different ids want the same missing body, so the single log line per name shows that a
  // miss is remembered by name and not by person. terran_m is the fallback tried after tikopai_m.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Draw(Person(9 + i, 11021), 0, 0, 0, i).empty());
  EXPECT_EQ(LogCount("People: no body tikopai_m"), 1);
  EXPECT_EQ(LogCount("People: no body terran_m"), 1);
  EXPECT_EQ(dev.Count("DrawIndexed"), 0);
}

TEST_F(ClassicDraw, DebugSwitches) {
  Sheet("s24001_m.png");
  Sheet("s24010_m.png");
  setenv("OVZDBG", "1", 1);
  std::vector<DrawnBody> d = Draw(Person(9, 11001), 0, 0, 0, 0);
  ASSERT_EQ(d.size(), 1u);
  // Seven clearly different colours, one per zone: white, green, blue, red, magenta, yellow, cyan.
  EXPECT_EQ(d[0].u.at("uPal"), (std::vector<float>{1, 1, 1, 0, 1, 0, 0, 0, 1, 1, 0, 0, 1, 0, 1, 1, 1, 0, 0, 1, 1}));
  unsetenv("OVZDBG");

  // OVPLAY and OVPDBG are read once per view: each case draws with a fresh view.
  const struct {
    // The value caps the layers, of which two are available: 1 and 0 cut them, 5 is above the
    // number there is, and a negative or unset value leaves both.
    const char* play;
    float layers;
  } plays[] = {{"1", 1}, {"0", 0}, {"5", 2}, {"-3", 2}, {nullptr, 2}};
  for (const auto& p : plays) {
    WorldView w;
    w.dataRoot = root;
    w.progRegularPeople = v.progRegularPeople;
    if (p.play) setenv("OVPLAY", p.play, 1);
    setenv("OVPDBG", "1", 1);
    w.lookFn = [](std::uint32_t, std::uint32_t* col, std::uint32_t* type) {
      col[0] = 0x11223344u;
      type[2] = 7;
      return true;
    };
    w.personFn = [](std::uint32_t, int* race, int* variant, std::vector<net::InvSlot>* worn) {
      *race = 8;
      *variant = 4;
      net::InvSlot s;
      s.slot = 12;
      s.item = 4321;
      // Appears in the log line after the slot and item, in hex: 12:4321/aabbcc00.
      s.w8 = 0xaabbcc00u;
      worn->push_back(s);
      return true;
    };
    // Two seconds apart, so the worn entry is renewed for the second draw; the log must still not
    // repeat.
    for (double t : {0.0, 2.0}) {
      dev.ResetCalls();
      dev.UseProgram(v.progRegularPeople);
      w.DrawPerson(Person(77, 11001), 0, 0, 0, t, model, vp);
      const std::vector<DrawnBody> got = Drawn();
      ASSERT_EQ(got.size(), 1u);
      EXPECT_EQ(got[0].One("uLayN"), p.layers) << (p.play ? p.play : "unset");
    }
    unsetenv("OVPLAY");
    unsetenv("OVPDBG");
  }
  // Three of the five views end with two layers: those with 5, -3 and no value.
  EXPECT_EQ(LogCount("PDBG id 77 type 11001 race terran body terran_m skin 24001 layers 2 mask 4 face 4"), 3);
  EXPECT_EQ(LogCount("PDBG id 77 "), 5) << "once per id and view";
  EXPECT_EQ(
      LogCount("PDBG   look 1 col 11223344 00000000 00000000 00000000 00000000 ty 0 0 7 0 0 worn 12:4321/aabbcc00"), 5);
}

// The scene pass: the classic look draws people through DrawPerson in the colour pass only, with their label above.
TEST_F(ClassicDraw, ScenePassCallsDrawPerson) {
  render::FrameLight fl;
  fl.eye = {10, 1.6f, 12};
  double now = 100;
  // Reads now by reference, so the test moves the view's clock by assigning to it.
  v.steadyClock = [&now] { return now; };
  v.gfx.classic = true;
  v.gfx.newPeople = true;
  net::DrawObject o = Person(9, 11001);
  // Object positions are in hundredths of a world unit: 1000 becomes the 10 checked in uModel.
  o.x = 1000;
  o.z = 1000;
  o.name = "Ada";
  v.objects = {o};
  WorldView::Pass p;
  p.vp = vp;
  p.labelVP = Mat4{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  p.light = &fl;
  std::vector<render::ScreenLabel> labels;
  p.labels = &labels;
  p.width = 320;
  p.height = 200;
  auto run = [&](bool shadow) {
    p.shadow = shadow;
    dev.ResetCalls();
    // DrawObjects is entered with the pass's program already bound; the check below expects the
    // same one back after the person is drawn.
    dev.UseProgram(shadow ? v.progShadow : v.progObject);
    v.DrawObjects(p);
  };
  run(false);
  int drawn = 0;
  for (const test::FakeDevice::DrawRecord& d : dev.draws) drawn += d.state.program == v.progRegularPeople;
  EXPECT_EQ(drawn, 1);
  EXPECT_EQ(dev.state.program, v.progObject) << "the object program is bound again";
  const std::vector<DrawnBody> d = Drawn();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_FLOAT_EQ(d[0].u.at("uModel")[12], 10);
  EXPECT_FLOAT_EQ(d[0].u.at("uModel")[14], 10);
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0].text, "Ada");
  run(true);
  EXPECT_TRUE(dev.draws.empty()) << "stored bodies cast no shadow";

  // First person: the own avatar is the held item before the camera (mode 99).
  Body("r12", 40);
  test::WriteBytes(root + "people/held.txt", "7001 12 -\n");
  // The first run came before held.txt was written, so the view has to load its tables again to
  // know item 7001.
  v.wornLoaded = false;
  v.personFn = [](std::uint32_t, int*, int*, std::vector<net::InvSlot>* worn) {
    net::InvSlot s;
    s.slot = 35;
    s.item = 7001;
    worn->push_back(s);
    return true;
  };
  now = 102;  // the person callback is asked again
  v.objects[0].own = true;
  v.firstPerson = true;
  v.deckMode = true;
  v.yaw = 0;
  v.fpPitch = 0;
  // The first run left the label "Ada" in the list, and it would spoil the check for none at the
  // end.
  labels.clear();
  run(false);
  const std::vector<DrawnBody> fp = Drawn();
  ASSERT_EQ(fp.size(), 1u);
  EXPECT_EQ(fp[0].geo, GeoOf("r12"));
  // Facing -z from the eye: forward (0, 0, -1), right (1, 0, 0), up (0, 1, 0); the item 0.15 right, 0.15 down and
  // 0.36 ahead, its axes -0.5 forward, -0.5 right, -0.5 up.
  const std::vector<float>& m = fp[0].u.at("uModel");
  // The columns are the three axes, then the position from the eye (10, 1.6, 12): 10 + 0.15, 1.6 -
  // 0.15, 12 - 0.36. The person's own place at z = 10 plays no part.
  const float want[16] = {0, 0, 0.5f, 0, -0.5f, 0, 0, 0, 0, -0.5f, 0, 0, 10.15f, 1.45f, 11.64f, 1};
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(m[i], want[i], 1e-5f) << i;
  EXPECT_TRUE(labels.empty());
}

}  // namespace
