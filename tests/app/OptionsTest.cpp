/*
 * Checks how the program's command line becomes an app::Options value. The tests go through Parse,
 * which builds an argument array like the one main receives and returns the parsed result by
 * value, so they share no state and can run in any order. A table covers single options with their
 * values and clamping, and separate tests cover the defaults, malformed input and repeated
 * options.
 */
#include "app/Options.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Takes the list by value because it inserts the program name in front, where argv[0] belongs; the
// caller's list stays unchanged. Unlike main's argv, the array has no null pointer after the last
// argument, so the parser must stop at the count.
app::Options Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "ovrn");
  return app::ParseOptions(static_cast<int>(args.size()), args.data());
}

// One table row: the arguments without the program name, and the checks to run on the parsed
// result.
struct Case {
  const char* name;
  std::vector<const char*> args;
  std::function<void(const app::Options&)> check;
};

TEST(Options, EachOptionAndItsValue) {
  const Case cases[] = {
      {"screenshot", {"--screenshot", "out.png"}, [](auto& o) { EXPECT_EQ(o.screenshot, "out.png"); }},
      {"frames", {"--frames", "5"}, [](auto& o) { EXPECT_EQ(o.frames, 5); }},
      {"frames zero is one", {"--frames", "0"}, [](auto& o) { EXPECT_EQ(o.frames, 1); }},
      {"frames negative is one", {"--frames", "-7"}, [](auto& o) { EXPECT_EQ(o.frames, 1); }},
      {"size",
       {"--size", "1600x900"},
       [](auto& o) {
         EXPECT_EQ(o.width, 1600);
         EXPECT_EQ(o.height, 900);
       }},
      {"size height only",
       {"--size", "0x600"},
       [](auto& o) {
         // A width of 0 equals the default, so this sets the height alone.
         EXPECT_EQ(o.width, 0);
         EXPECT_EQ(o.height, 600);
       }},
      {"msaa", {"--msaa", "0"}, [](auto& o) { EXPECT_EQ(o.msaa, 0); }},
      {"nobloom", {"--nobloom"}, [](auto& o) { EXPECT_TRUE(o.noBloom); }},
      {"keys", {"--keys", "1:=esc,2:F1"}, [](auto& o) { EXPECT_EQ(o.keys, "1:=esc,2:F1"); }},
      {"hold", {"--hold", "1-2:W"}, [](auto& o) { EXPECT_EQ(o.hold, "1-2:W"); }},
      {"scene",
       {"--scene", "100:3:1200"},
       [](auto& o) {
         EXPECT_TRUE(o.scene);
         EXPECT_EQ(o.sceneMap, 100u);
         EXPECT_EQ(o.sceneLevel, 3);
         EXPECT_EQ(o.sceneX, 1200);
         // Only three of the parts are given, so the last coordinate stays 0.
         EXPECT_EQ(o.sceneZ, 0);
       }},
      {"cam with defaults",
       {"--cam", "1.5"},
       [](auto& o) {
         EXPECT_TRUE(o.cam);
         EXPECT_FLOAT_EQ(o.camYaw, 1.5f);
         // Only the yaw was given; pitch and distance come from the defaults.
         EXPECT_FLOAT_EQ(o.camPitch, 0.785f);
         EXPECT_FLOAT_EQ(o.camDist, 11.5f);
       }},
      {"hidden", {"--hidden"}, [](auto& o) { EXPECT_TRUE(o.hidden); }},
      {"shot-every", {"--shot-every", "2.5"}, [](auto& o) { EXPECT_DOUBLE_EQ(o.shotEvery, 2.5); }},
      {"ui-step-cap", {"--ui-step-cap", "0.25"}, [](auto& o) { EXPECT_DOUBLE_EQ(o.uiStepCap, 0.25); }},
      // The interface takes no frame step of 0: what would give one is no cap.
      {"ui-step-cap zero", {"--ui-step-cap", "0"}, [](auto& o) { EXPECT_DOUBLE_EQ(o.uiStepCap, 0); }},
      {"ui-step-cap tiny", {"--ui-step-cap", "1e-60"}, [](auto& o) { EXPECT_DOUBLE_EQ(o.uiStepCap, 0); }},
      {"ui-step-cap nan", {"--ui-step-cap", "nan"}, [](auto& o) { EXPECT_DOUBLE_EQ(o.uiStepCap, 0); }},
      {"chat-demo", {"--chat-demo"}, [](auto& o) { EXPECT_TRUE(o.chatDemo); }},
      {"command-demo", {"--command-demo"}, [](auto& o) { EXPECT_TRUE(o.commandDemo); }},
      {"engineering-demo", {"--engineering-demo"}, [](auto& o) { EXPECT_TRUE(o.engineeringDemo); }},
      {"autologin",
       {"--autologin", "kim:pw"},
       [](auto& o) {
         EXPECT_TRUE(o.autoLogin);
         EXPECT_EQ(o.autoText, "kim:pw");
       }},
      {"autoselect", {"--autoselect", "2"}, [](auto& o) { EXPECT_EQ(o.autoSelect, 2); }},
      {"updselftest", {"x", "--updselftest"}, [](auto& o) { EXPECT_TRUE(o.updSelfTest); }},
      {"noupdate", {"--noupdate"}, [](auto& o) { EXPECT_TRUE(o.noUpdate); }},
  };
  for (const Case& c : cases) {
    // Adds the row's name to failure messages, since the rows share one test.
    SCOPED_TRACE(c.name);
    c.check(Parse(c.args));
  }
}

TEST(Options, DefaultsWithoutArguments) {
  app::Options o = Parse({});
  EXPECT_EQ(o.screenshot, "");
  EXPECT_EQ(o.frames, 90);
  EXPECT_EQ(o.width, 0);
  // -1 means not given, which keeps it distinct from an explicit 0.
  EXPECT_EQ(o.msaa, -1);
  EXPECT_EQ(o.autoSelect, -1);
  EXPECT_DOUBLE_EQ(o.shotEvery, 0);
  EXPECT_FALSE(o.scene || o.cam || o.hidden || o.autoLogin || o.noUpdate || o.updSelfTest);
}

TEST(Options, MissingValueAndStrayWordsAreIgnored) {
  // "hello" and "--bogus" are passed over, "--frames" takes 3, and the final "--screenshot" has no
  // value left to take.
  app::Options o = Parse({"hello", "--frames", "3", "--bogus", "--screenshot"});
  EXPECT_EQ(o.screenshot, "");
  EXPECT_EQ(o.frames, 3);

  // A value is taken even when it looks like an option, and skipped.
  o = Parse({"--keys", "--hidden"});
  EXPECT_EQ(o.keys, "--hidden");
  EXPECT_FALSE(o.hidden);
}

TEST(Options, LaterValueWins) {
  app::Options o = Parse({"--size", "800x600", "--size", "1024x768"});
  EXPECT_EQ(o.width, 1024);
  EXPECT_EQ(o.height, 768);
}

}  // namespace
