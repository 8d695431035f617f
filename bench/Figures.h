#pragma once
// The figures a benchmark prints after its runs: the counters of its iteration runs, by name.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace bench {

class FigureReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> figures;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs)
      if (!r.error_occurred && r.run_type == Run::RT_Iteration)
        for (const auto& [k, v] : r.counters) figures[k] = v;
    ConsoleReporter::ReportRuns(runs);
  }
};

// Runs the benchmarks the command line asks for and hands back their figures; false on an unknown argument.
inline bool RunFigures(int argc, char** argv, std::map<std::string, double>& figures) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
  FigureReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  figures = rep.figures;
  return true;
}

}  // namespace bench
