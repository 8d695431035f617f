#include "platform/Http.h"

#include <curl/curl.h>

#include <cstdlib>
#include <cstring>

namespace plat {

namespace {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::milliseconds;

constexpr char kAgent[] = "OVRN64-Updater/1.0";
constexpr long kConnectMs = 20000;          // name resolution 10 s and connect 10 s
constexpr long kReceiveMs = 60000;          // longest wait for the next byte of the answer
constexpr long kFloorMs = 60000;            // window of the speed floor
constexpr std::uint64_t kFloorRate = 1024;  // bytes per second the body must average over each window
constexpr long kReadBytes = 65536;
constexpr std::size_t kHostMax = 255;
constexpr std::size_t kPathMax = 2047;

struct Settings {
  long receiveMs = kReceiveMs;
  long floorMs = kFloorMs;
  std::string caFile;  // empty: the system's CA store
};

#ifdef OVRN_TEST_SETTINGS
long EnvMs(const char* name, long fallback) {
  const char* v = std::getenv(name);
  if (!v || !*v) return fallback;
  char* end = nullptr;
  const long n = std::strtol(v, &end, 10);
  return *end == 0 && n > 0 ? n : fallback;
}
#endif

Settings Current() {
  Settings s;
#ifdef OVRN_TEST_SETTINGS
  s.receiveMs = EnvMs("OVRN_TEST_HTTP_RECEIVE_MS", s.receiveMs);
  s.floorMs = EnvMs("OVRN_TEST_HTTP_FLOOR_MS", s.floorMs);
  if (const char* ca = std::getenv("OVRN_TEST_CAFILE")) s.caFile = ca;
#endif
  return s;
}

// True when the address splits into an http or https scheme, a host of at most 255 characters and a path
// (with its query) of at most 2,047.
bool Splits(const std::string& url) {
  CURLU* u = curl_url();
  if (!u) return false;
  char* scheme = nullptr;
  char* host = nullptr;
  char* path = nullptr;
  char* query = nullptr;
  bool ok = curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
            curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
            curl_url_get(u, CURLUPART_PATH, &path, 0) == CURLUE_OK;
  if (ok) {
    if (curl_url_get(u, CURLUPART_QUERY, &query, 0) != CURLUE_OK) query = nullptr;
    const std::size_t pathLen = std::strlen(path) + (query ? std::strlen(query) + 1 : 0);
    ok = (std::strcmp(scheme, "http") == 0 || std::strcmp(scheme, "https") == 0) && std::strlen(host) <= kHostMax &&
         pathLen <= kPathMax;
  }
  curl_free(scheme);
  curl_free(host);
  curl_free(path);
  curl_free(query);
  curl_url_cleanup(u);
  return ok;
}

// One fetch in progress, shared by the callbacks.
struct Fetch {
  CURL* curl = nullptr;
  std::string* body = nullptr;
  std::FILE* file = nullptr;
  std::atomic<double>* progress = nullptr;
  GetLimits limits;
  Settings set;
  long status = 0;  // status of the final answer once its headers ended
  bool shortWrite = false;
  std::uint64_t got = 0;       // body bytes stored
  bool sent = false;           // the request is out: the receive clock runs
  Clock::time_point lastByte;  // newest byte of the answer, or when the request went out
  bool flowing = false;        // the body has begun: the speed floor applies
  Clock::time_point windowStart;
  std::uint64_t windowGot = 0;  // `got` at windowStart
};

bool Late(const Fetch& f, Clock::time_point now) {
  return f.limits.deadline != Clock::time_point() && now >= f.limits.deadline;
}

std::size_t OnHeader(char* data, std::size_t size, std::size_t n, void* user) {
  Fetch& f = *static_cast<Fetch*>(user);
  const std::size_t len = size * n;
  f.sent = true;
  f.lastByte = Clock::now();
  const bool end = (len == 2 && data[0] == '\r' && data[1] == '\n') || (len == 1 && data[0] == '\n');
  if (!end) return len;
  long code = 0;
  curl_easy_getinfo(f.curl, CURLINFO_RESPONSE_CODE, &code);
  if (code >= 100 && code < 200) return len;  // an interim answer; the final one follows
  f.status = code;
  if (code != 200) return 0;  // stop before any byte of its body is read
  curl_off_t announced = -1;
  if (f.limits.maxBytes && curl_easy_getinfo(f.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) == CURLE_OK &&
      announced > 0 && static_cast<std::uint64_t>(announced) > f.limits.maxBytes)
    return 0;
  return len;
}

std::size_t OnBody(char* data, std::size_t size, std::size_t n, void* user) {
  Fetch& f = *static_cast<Fetch*>(user);
  const std::size_t len = size * n;
  if (len == 0) return 0;
  const Clock::time_point now = Clock::now();
  if (f.status != 200 || Late(f, now)) return 0;
  // Past the byte limit: keep what fits, however the bytes were split, then stop.
  const bool over = f.limits.maxBytes && f.got + len > f.limits.maxBytes;
  const std::size_t take = over ? static_cast<std::size_t>(f.limits.maxBytes - f.got) : len;
  if (f.body) {
    f.body->append(data, take);
  } else if (f.file && std::fwrite(data, 1, take, f.file) != take) {
    f.shortWrite = true;
    return 0;
  }
  f.got += take;
  if (f.progress && take) f.progress->fetch_add(static_cast<double>(take));
  if (over) return 0;
  f.lastByte = now;
  if (!f.flowing) {
    f.flowing = true;
    f.windowStart = now;
  }
  return len;
}

// Called about once a second when nothing moves, more often while bytes arrive; non-zero ends the fetch.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  Fetch& f = *static_cast<Fetch*>(user);
  const Clock::time_point now = Clock::now();
  if (Late(f, now)) return 1;
  if (!f.sent) {
    curl_off_t pre = 0;
    if (curl_easy_getinfo(f.curl, CURLINFO_PRETRANSFER_TIME_T, &pre) == CURLE_OK && pre > 0) {
      f.sent = true;
      f.lastByte = now;
    }
    return 0;
  }
  if (now - f.lastByte >= Ms(f.set.receiveMs)) return 1;
  if (f.flowing && now - f.windowStart >= Ms(f.set.floorMs)) {
    const std::uint64_t need = kFloorRate * static_cast<std::uint64_t>(f.set.floorMs) / 1000;
    if (f.got - f.windowGot < need) return 1;
    f.windowStart = now;
    f.windowGot = f.got;
  }
  return 0;
}

}  // namespace

void HttpStartup() {
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  (void)ready;
}

int Get(const std::string& url, std::string* body, std::FILE* file, std::atomic<double>* progress,
        const GetLimits& limits) {
  const Clock::time_point start = Clock::now();
  const bool hasDeadline = limits.deadline != Clock::time_point();
  if (hasDeadline && start >= limits.deadline) return 0;
  if (!Splits(url)) return 0;
  CURL* c = curl_easy_init();
  if (!c) return 0;

  Fetch f;
  f.curl = c;
  f.body = body;
  f.file = body ? nullptr : file;
  f.progress = progress;
  f.limits = limits;
  f.set = Current();
  f.lastByte = start;

  bool ok = curl_easy_setopt(c, CURLOPT_URL, url.c_str()) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_USERAGENT, kAgent) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, kConnectMs) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_BUFFERSIZE, kReadBytes) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, OnHeader) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_HEADERDATA, &f) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnBody) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_WRITEDATA, &f) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnProgress) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_XFERINFODATA, &f) == CURLE_OK;
  if (ok && hasDeadline) {
    const long left = static_cast<long>(std::chrono::duration_cast<Ms>(limits.deadline - start).count());
    ok = curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, left > 0 ? left : 1L) == CURLE_OK;
  }
  if (ok && !f.set.caFile.empty()) ok = curl_easy_setopt(c, CURLOPT_CAINFO, f.set.caFile.c_str()) == CURLE_OK;
  const CURLcode rc = ok ? curl_easy_perform(c) : CURLE_FAILED_INIT;
  curl_easy_cleanup(c);

  if (f.status != 0 && f.status != 200) return static_cast<int>(f.status);
  if (f.shortWrite) return -1;
  if (rc != CURLE_OK || f.status != 200) return 0;
  if (f.file && std::fflush(f.file) != 0) return -1;  // a buffered write that fails only now
  return 200;
}

}  // namespace plat
