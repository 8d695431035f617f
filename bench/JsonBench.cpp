// net::Json::Parse against RapidJSON's DOM parse on the same documents; the
// ratio of the two is printed at the end of the run.
#include "core/Json.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

namespace {

// One reply of a side link: a station state with contacts and a log text.
std::string Reply(std::uint32_t& seed, int seq) {
  // A 32-bit xorshift step. Its state is the caller's seed, taken by reference, so successive
  // replies in one document differ while each run repeats the same text. The seed must not be 0,
  // since 0 shifts and xors to 0 for good.
  auto rnd = [&seed] {
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    return seed;
  };
  // snprintf cuts at 511 characters, and a cut would leave broken JSON, so a longer format needs a
  // larger buffer.
  char buf[512];
  std::string s;
  std::snprintf(buf, sizeof buf,
                "{\"op\":\"poll\",\"seq\":%d,\"ok\":true,\"token\":\"%08x%08x\",\"station\":{\"mode\":\"tactical\","
                "\"scope\":%u,\"officer\":null},\"ship\":{\"id\":%u,\"name\":\"ISS Vigilant Dawn %u\",\"hull\":%.2f,"
                "\"shields\":[%u,%.1f,%u,%u,%.3f,%u],\"alert\":%u,\"warp\":false},\"contacts\":[",
                seq, rnd(), rnd(), rnd() % 4, rnd() % 1000000, rnd() % 100, (rnd() % 10000) / 100.0, rnd() % 101,
                (rnd() % 1000) / 10.0, rnd() % 101, rnd() % 101, (rnd() % 100000) / 1000.0, rnd() % 101, rnd() % 3);
  s += buf;
  // 2 to 6 contacts.
  const int n = 2 + static_cast<int>(rnd() % 5);
  for (int i = 0; i < n; ++i) {
    // The draws are cast to int before the subtraction, as an unsigned one would wrap instead of
    // going negative: a draw of 250000 gives x = -750.000. The name holds escaped quotes, so a
    // parser has to unescape it.
    std::snprintf(buf, sizeof buf,
                  "%s{\"id\":%u,\"name\":\"Contact \\\"%u\\\"\",\"class\":\"frigate\",\"x\":%.3f,\"y\":%.2f,"
                  "\"z\":%.4f,\"standing\":%d,\"hostile\":%s}",
                  i ? "," : "", rnd() % 100000, rnd() % 100, (static_cast<int>(rnd() % 2000000) - 1000000) / 1000.0,
                  (rnd() % 10000) / 100.0, (static_cast<int>(rnd() % 2000000) - 1000000) / 10000.0,
                  static_cast<int>(rnd() % 4001) - 2000, rnd() % 2 ? "true" : "false");
    s += buf;
  }
  s += "],\"log\":\"Sensor sweep complete.\\nNo anomalies within 3 parsecs. Helm reports steady course.\"}";
  return s;
}

// An array of replies. The size is tested before each one, so the text ends past `bytes` by at
// most about one reply; with `bytes` at 0 or 1 it is just "[]".
std::string Document(std::size_t bytes) {
  std::uint32_t seed = 0x9E3779B9u;
  std::string s = "[";
  for (int i = 0; s.size() < bytes; ++i) {
    if (i) s += ",\n";
    s += Reply(seed, i);
  }
  s += "]";
  return s;
}

// Built on the first call and then shared by reference, so both parsers read the very same
// 1,048,576 bytes or slightly more.
const std::string& Big() {
  static const std::string d = Document(1 << 20);
  return d;
}

const std::string& Small() {
  static const std::string d = [] {
    std::uint32_t seed = 12345;
    return Reply(seed, 1);
  }();
  return d;
}

// The result is built and destroyed inside the loop, so freeing it is part of the measured time. A
// rejected text marks the run as an error, so that an early exit does not pass for speed.
void Ours(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    net::Json j;
    bool ok = net::Json::Parse(text, j);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(j);
    if (!ok) state.SkipWithError("parse failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void Rapid(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    // Parsing from pointer and length leaves the text unchanged, so every iteration can reuse it.
    rapidjson::Document d;
    d.Parse(text.data(), text.size());
    bool ok = !d.HasParseError();
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(d);
    if (!ok) state.SkipWithError("parse failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_Json_1MiB(benchmark::State& s) { Ours(s, Big()); }
void BM_RapidJson_1MiB(benchmark::State& s) { Rapid(s, Big()); }
void BM_Json_Reply(benchmark::State& s) { Ours(s, Small()); }
void BM_RapidJson_Reply(benchmark::State& s) { Rapid(s, Small()); }
// Both parsers in turn within each iteration, so that both see the same load
// of the machine; the counters hold the time of each and their ratio.
void Interleaved(benchmark::State& state, const std::string& text) {
  using Clock = std::chrono::steady_clock;
  Clock::duration ours{}, rapid{};
  for (auto _ : state) {
    auto t0 = Clock::now();
    {
      // The inner block destroys j before t1 is read. Without it j would live until after t2 and
      // its freeing would count for neither parser.
      net::Json j;
      bool ok = net::Json::Parse(text, j);
      benchmark::DoNotOptimize(ok);
      benchmark::DoNotOptimize(j);
    }
    auto t1 = Clock::now();
    {
      rapidjson::Document d;
      d.Parse(text.data(), text.size());
      benchmark::DoNotOptimize(d);
    }
    auto t2 = Clock::now();
    ours += t1 - t0;
    rapid += t2 - t1;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["json_us"] = std::chrono::duration<double, std::micro>(ours).count() / n;
  state.counters["rapidjson_us"] = std::chrono::duration<double, std::micro>(rapid).count() / n;
  // Total over total in the same clock ticks: 3 ms against 2 ms gives 1.5, and above 1 net::Json
  // is the slower one.
  state.counters["ratio"] = static_cast<double>(ours.count()) / static_cast<double>(rapid.count());
}

void BM_Both_1MiB(benchmark::State& s) { Interleaved(s, Big()); }
void BM_Both_Reply(benchmark::State& s) { Interleaved(s, Small()); }

BENCHMARK(BM_Json_1MiB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RapidJson_1MiB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Json_Reply);
BENCHMARK(BM_RapidJson_Reply);
BENCHMARK(BM_Both_1MiB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Both_Reply);

// Keeps the ratio counter of the interleaved runs.
class Reporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> ratio;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) {
      auto it = r.counters.find("ratio");
      // With repetitions, the median arrives after the single runs and replaces their value, as
      // the function name is the same key for both; mean and deviation are passed over.
      if (!r.error_occurred && it != r.counters.end() &&
          (r.run_type == Run::RT_Iteration || r.aggregate_name == "median"))
        ratio[r.run_name.function_name] = it->second;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  // Takes the library's own flags out of argv, so whatever is left for the next check is unknown.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::printf("document: %zu bytes, reply: %zu bytes\n", Big().size(), Small().size());
  Reporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  // Empty when a filter leaves out the interleaved runs, and then nothing is printed.
  for (const auto& [name, r] : rep.ratio)
    std::printf("%s: net::Json::Parse takes %.2fx the time of RapidJSON's DOM parse\n", name.c_str(), r);
  benchmark::Shutdown();
  return 0;
}
