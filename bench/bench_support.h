#pragma once
// What the benchmark programs share besides the test support library (noise, hidden sound devices):
// repeated interleaved runs, and a reporter that keeps each benchmark's time for the figures printed at
// the end.

#include <benchmark/benchmark.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "audio_devices.h"
#include "noise.h"

namespace bench {

// benchmark::Initialize with `repetitions` interleaved repetitions reported as aggregates, so that drift
// on a busy machine touches both sides of a ratio alike; flags given on the command line come later and
// win. False when an argument is not understood.
inline bool initializeRepeated(int argc, char** argv, int repetitions) {
    static std::string repeat;
    repeat = "--benchmark_repetitions=" + std::to_string(repetitions);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    static char aggregates[] = "--benchmark_report_aggregates_only=true";
    static std::vector<char*> args;
    args.assign(argv, argv + argc);
    args.insert(args.begin() + 1, {&repeat[0], interleave, aggregates});
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    return !benchmark::ReportUnrecognizedArguments(count, args.data());
}

// Prints as usual and keeps the time per iteration of every benchmark: the median over repetitions when
// there are several, else the single run's. Real (wall-clock) or CPU time, as chosen.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    enum Clock { kRealTime, kCpuTime };
    explicit RecordingReporter(Clock clock) : clock(clock) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                const double t = clock == kCpuTime ? run.GetAdjustedCPUTime() : run.GetAdjustedRealTime();
                times[name] = t * unitSeconds(run.time_unit);
                fromMedian.insert(name);
            } else if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !fromMedian.count(name)) {
                const double total = clock == kCpuTime ? run.cpu_accumulated_time : run.real_accumulated_time;
                times[name] = total / double(run.iterations);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Seconds per iteration, or -1 for a benchmark that did not run (filtered out).
    double time(const std::string& name) const {
        auto it = times.find(name);
        return it == times.end() ? -1 : it->second;
    }

private:
    static double unitSeconds(benchmark::TimeUnit unit) {
        switch (unit) {
            case benchmark::kNanosecond: return 1e-9;
            case benchmark::kMicrosecond: return 1e-6;
            case benchmark::kMillisecond: return 1e-3;
            default: return 1;
        }
    }
    Clock clock;
    std::map<std::string, double> times;
    std::set<std::string> fromMedian;
};

}  // namespace bench
