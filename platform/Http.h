#pragma once
// Blocking HTTP(S) GET for the self-updater, over libcurl.
//
// Bounds of one fetch: resolve and connect 20 s together; 60 s without a byte of the answer; a body averaging
// under 1 KiB/s over 60 s; and the caller's optional byte limit and deadline. Redirects are not followed,
// proxies come from the environment, the server's certificate and name are checked against the system's CA
// store, and bodies are taken as sent (no decompression).
//
// Builds made with the test option OVRN_TEST_SETTINGS also read three test-only settings from the environment:
// OVRN_TEST_CAFILE (a CA file trusted in place of the system's store), OVRN_TEST_HTTP_RECEIVE_MS and
// OVRN_TEST_HTTP_FLOOR_MS (the two 60 s bounds, in milliseconds). No build can switch certificate checks off.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace plat {

// Sets up the HTTP library; call once on the main thread before any thread fetches (later calls do nothing).
void HttpStartup();

// Optional bounds of one fetch; passing either ends it with 0.
struct GetLimits {
  std::uint64_t maxBytes = 0;                      // most body bytes; 0: no limit
  std::chrono::steady_clock::time_point deadline;  // the clock's epoch: none
};

// GET of an absolute "http://" or "https://" address, already percent-encoded (host at most 255 and path at
// most 2,047 characters). The body is appended to *body when given, else written to *file when given, else
// dropped; the length of every chunk (at most 64 KiB) is added to *progress when given. Past the byte
// limit only the bytes within it are stored and counted.
// Returns 200 when the status was 200 and the whole body arrived and was stored; another status as received,
// with nothing of its body stored; 0 for a bad address, no connection, a time-out, a failed or cut transfer or
// a passed bound; -1 when a write to the file fell short.
int Get(const std::string& url, std::string* body, std::FILE* file, std::atomic<double>* progress,
        const GetLimits& limits = {});

}  // namespace plat
