#pragma once
// Process-wide, thread-safe text log: every line goes, time-stamped, to the
// log file and to an in-memory tail of the newest 200 lines.
#include <cstddef>
#include <string>
#include <vector>

namespace core {

// Opens the log file, truncated unless append. Lines logged before, or when opening fails, are kept only in
// the tail.
void LogInit(const std::string& path, bool append = false);

// Closes the log file; later lines are kept only in the tail. Logging stays safe from any thread until the
// process is gone.
void LogClose();

// printf-style; the message is cut to 1023 bytes and its control bytes (other than a tab) become blanks, so an
// entry is always one line. Safe from any thread.
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Copies of the newest n lines of the tail, oldest first.
std::vector<std::string> LogTail(std::size_t n);

}  // namespace core
