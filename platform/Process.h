#pragma once
// The running program's own file and arguments, and starting a program.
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

}  // namespace plat
