#pragma once
// The running program's own file and arguments, starting programs, and the millisecond tick.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// The running program's file as the kernel reports it; empty when it cannot be read. Once the file has been
// replaced this names the deleted one, so read it before.
std::string SelfExe();
// The arguments the program was started with, the first included; empty when they cannot be read.
std::vector<std::string> SelfArgs();

// Starts path with args (the first one included) in the current folder with the current environment, the
// descriptors above 2 closed and signals at their defaults; does not wait for it. True only when the program
// really started (its exec succeeded); *pid then names it.
bool Spawn(const std::string& path, const std::vector<std::string>& args, int* pid = nullptr);
// The same with env ("NAME=value" entries) as the whole environment of the new program; this process's own
// environment is left as it is.
bool Spawn(const std::string& path, const std::vector<std::string>& args, const std::vector<std::string>& env,
           int* pid = nullptr);

// A helper program started by StartChild.
struct Child {
  int pid = 0;     // also the id of the process group it leads
  int input = -1;  // write end of its standard input: non-blocking, not inherited
};
// Starts path with args (the first one included; no shell, no PATH search) in folder, with the current
// environment, in a new process group it leads: standard input from a pipe, output and errors to the null
// device, the descriptors above 2 closed, signals at their defaults, killed when this process dies. Does not
// wait for it. 0 when it started (*out then names it); -1 when no pipe could be made; else the system error of
// the failed start (the exec's own, ENOEXEC for a file that is no program).
int StartChild(const std::string& path, const std::vector<std::string>& args, const std::string& folder, Child* out);
// True once the child has ended, collecting it (also when it was collected before); false while it runs.
bool Ended(int pid);
// Kills every process of the group with SIGKILL.
void KillGroup(int group);
// Waits for the child to end and collects it.
void Reap(int pid);

// How a write to a pipe went.
enum class Wrote { All, Full, Closed, Failed };
// Writes the bytes to a non-blocking descriptor: Full when the pipe had no room (nothing or part was written),
// Closed when the reader is gone (EPIPE).
Wrote WriteAll(int fd, const void* data, std::size_t size);
// Closes a descriptor (below 0: nothing).
void Close(int fd);
// Writes to a pipe whose reader is gone fail with EPIPE instead of ending the process.
void IgnoreBrokenPipes();

// This process's id.
int SelfPid();
// Milliseconds of the monotonic clock as a wrapping 32-bit count; ages are differences of two ticks.
std::uint32_t Tick();

}  // namespace plat
