#pragma once
// Runs the real program from a fresh program folder, for the end-to-end tests.
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace test {

// A new program folder below the test's temporary folder holding a copy of the executable; returned with a
// trailing "/". Folders made by the running test are removed by RemoveFolders.
std::string ProgramFolder(const std::string& name);
// Removes every folder ProgramFolder made (call when the test passed; keep them to look at otherwise).
void RemoveFolders();

void WriteFile(const std::string& path, const std::string& text, mode_t mode = 0600);
std::string ReadFile(const std::string& path);

// Runs dir + "ovrn" with args from the root folder (the program must find its folder itself); the exit code, or
// -1 when it had to be killed after timeoutSec.
int RunProgram(const std::string& dir, std::vector<std::string> args, int timeoutSec = 60);

// True when the texts occur in log in this order; else *missing names the first one not found.
bool InOrder(const std::string& log, const std::vector<std::string>& texts, std::string* missing);

// Polls until done() holds or the deadline passes; the last answer of done().
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline = std::chrono::seconds(60));

struct Image {
  int w = 0, h = 0;
  std::vector<unsigned char> px;  // RGBA rows, top first
  const unsigned char* At(int x, int y) const { return &px[(static_cast<std::size_t>(y) * w + x) * 4]; }
};
// Reads a PNG; an empty image when it cannot.
Image LoadPng(const std::string& path);

}  // namespace test
