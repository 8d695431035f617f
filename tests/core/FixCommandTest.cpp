#include "core/FixCommand.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FixCommand, Lev) {
  struct Case {
    const char *a, *b;
    int d;
  } cases[] = {
      {"", "", 0},        {"abc", "", 3},      {"", "abc", 3},           {"home", "home", 0},
      {"hme", "home", 1}, {"hoem", "home", 2}, {"kitten", "sitting", 3}, {"sickbya", "sickbay", 2},
      {"A", "a", 1},      {"stpo", "stop", 2}, {"flaw", "lawn", 2},      {"tret", "treat", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(core::Lev(c.a, c.b), c.d) << c.a << " / " << c.b;
    EXPECT_EQ(core::Lev(c.b, c.a), c.d) << c.b << " / " << c.a;
  }
}

TEST(FixCommand, SubNear) {
  struct Case {
    const char *a, *b;
    bool near;
  } cases[] = {
      {"", "", false},          {"log", "log", true},       {"lgo", "log", false},  // too short to shuffle
      {"sned", "send", true},   {"sutats", "status", true}, {"recal", "recall", false},
      {"snedd", "send", false}, {"Sned", "send", false},  // bytes compared exactly
  };
  for (const auto& c : cases) EXPECT_EQ(core::SubNear(c.a, c.b), c.near) << c.a << " / " << c.b;
}

TEST(FixCommand, Lines) {
  struct Case {
    const char *in, *out;
  } cases[] = {
      // Exact commands: lower-cased, slash needed for most.
      {"/HOME", "/home"},
      {"/home now", "/home now"},
      {"home", "home"},
      {"/Shop  Apples", "/shop  Apples"},
      {"giver", "giver"},
      {"medical", "/medical"},
      {"ENERGIZE 5", "/energize 5"},
      {"ovjobs", "/ovjobs"},
      // Typing errors with a slash: distance 1 up to 4 letters, 2 above.
      {"/hme", "/home"},
      {"/hoem", "/hoem"},
      {"/sickbya", "/sickbay"},
      {"/ovjbos", "/ovjobs"},
      {"/mne", "/mine"},
      {"/hime", "/home"},  // tie: the first command of the list wins
      {"/awy status", "/away status"},
      {"/awya status", "/awya status"},
      {"/xyzzy", "/xyzzy"},
      // Without a slash only a few long commands, and only with arguments.
      {"sickbat please", "/sickbay please"},
      {"sickbya please", "sickbya please"},
      {"sickbat", "sickbat"},
      {"medicl x", "/medical x"},
      {"hello world", "hello world"},
      // Arguments of sickbay and medical: the whole argument text counts.
      {"/sickbay tret", "/sickbay treat"},
      {"/SICKBAY TREAT", "/sickbay treat"},
      {"/sickbay  treat", "/sickbay treat"},
      {"/medical stpo", "/medical stpo"},
      {"/medical sop", "/medical stop"},
      {"/medical stop now", "/medical stop now"},
      {"sickbay tret", "/sickbay treat"},
      // Sub-commands of away.
      {"/away sned 5", "/away send 5"},
      {"away staus", "/away status"},
      {"/away snd 5", "/away snd 5"},
      {"away lgo", "away lgo"},
      {"/away Sned Now", "/away send Now"},
      {"/AWAY LOG", "/away log"},
      {"away recall now", "/away recall now"},
      {"away", "away"},
      {"away   ", "away   "},
      {"/away", "/away"},
      {"away with you", "away with you"},
      // Words shorter than 3 bytes pass unchanged.
      {"/gm", "/gm"},
      {"/go", "/go"},
      {"hi", "hi"},
      {"/", "/"},
      {"", ""},
      {" home", " home"},
  };
  for (const auto& c : cases) EXPECT_EQ(core::FixCommand(c.in), c.out) << "in: " << c.in;
}

}  // namespace
