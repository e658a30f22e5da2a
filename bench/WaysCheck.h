// The benchmarks of a binary whose first argument is the way (0 the portable one, then the vector
// ways), printed as usual and then each way beside the portable one, median against median, and
// the way the program takes beside every other. A way slower than the portable one, or a way
// taken that is slower than another, by more than the spread of the repetitions (their standard
// deviations, added) fails the run.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace benchways {

// The way that the program takes for each benchmark on this processor (by its number), which
// must be as fast as every other way it has, within the spread.
inline std::map<std::string, std::string>& Chosen() {
    static std::map<std::string, std::string> chosen;
    return chosen;
}

class TWaysReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto speed = run.counters.find("bytes_per_second");
            if (run.error_occurred || speed == run.counters.end() ||
                !(run.aggregate_name.empty() || run.aggregate_name == "median" ||
                  run.aggregate_name == "stddev")) {
                continue;
            }
            // The way is the first argument; the others, with the name, are what is compared.
            const std::string& args = run.run_name.args;
            const std::size_t slash = args.find('/');
            std::string way = args.substr(0, slash);
            if (way.starts_with("way:")) {
                way.erase(0, 4);
            }
            const std::string rest = slash == std::string::npos ? "" : args.substr(slash);
            TSpeed& measured = m_speeds[run.run_name.function_name + rest][way];
            // A median, where there is one, over the single runs.
            if (run.aggregate_name == "stddev") {
                measured.spread = speed->second.value;
            } else if (run.aggregate_name == "median" || !measured.median) {
                measured.median = speed->second.value;
            }
        }
    }

    // Prints each way beside the portable one; false where one is slower.
    bool check() const {
        bool allFaster = true;
        std::printf("\nEach way beside the portable one (way 0), median against median:\n");
        for (const auto& [name, ways] : m_speeds) {
            const auto portable = ways.find("0");
            if (portable == ways.end() || portable->second.median <= 0) {
                continue;
            }
            const TSpeed& base = portable->second;
            for (const auto& [way, speed] : ways) {
                if (way == "0") {
                    continue;
                }
                const double ratio = speed.median / base.median;
                const bool slower = speed.median < base.median - (speed.spread + base.spread);
                allFaster = allFaster && !slower;
                std::printf("  %-28s way %s: %6.2f GB/s, %5.2fx the portable way's %6.2f GB/s%s\n",
                            name.c_str(), way.c_str(), speed.median / 1e9, ratio, base.median / 1e9,
                            slower        ? "  SLOWER: this way should not be taken"
                            : ratio < 1.0 ? "  (as fast, within the spread)"
                                          : "");
            }
        }
        // The way chosen beside every other way the processor has.
        for (const auto& [name, chosenWay] : Chosen()) {
            const auto ways = m_speeds.find(name);
            if (ways == m_speeds.end() || !ways->second.contains(chosenWay)) {
                continue;
            }
            const TSpeed& taken = ways->second.at(chosenWay);
            for (const auto& [way, speed] : ways->second) {
                if (way == chosenWay || speed.median <= 0) {
                    continue;
                }
                const bool faster = speed.median > taken.median + (speed.spread + taken.spread);
                allFaster = allFaster && !faster;
                std::printf("  %-28s the way taken (%s): %6.2f GB/s, %5.2fx way %s's%s\n",
                            name.c_str(), chosenWay.c_str(), taken.median / 1e9,
                            taken.median / speed.median, way.c_str(),
                            faster ? "  SLOWER: the program takes the wrong way" : "");
            }
        }
        return allFaster;
    }

  private:
    struct TSpeed {
        double median = 0;
        double spread = 0;  // the repetitions' standard deviation
    };
    std::map<std::string, std::map<std::string, TSpeed>> m_speeds;
};

// The repetitions of all ways in a random order, so that a slow moment of the machine falls on
// any way alike, unless the command line says otherwise.
inline int Main(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    std::string interleaved = "--benchmark_enable_random_interleaving=true";
    std::string repeated = "--benchmark_repetitions=5";
    const auto given = [&](std::string_view flag) {
        return std::any_of(args.begin(), args.end(),
                           [flag](const char* a) { return std::string_view(a).starts_with(flag); });
    };
    if (!given("--benchmark_enable_random_interleaving")) {
        args.push_back(interleaved.data());
    }
    if (!given("--benchmark_repetitions")) {
        args.push_back(repeated.data());
    }
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    argc = count;
    argv = args.data();
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    TWaysReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.check() ? 0 : 1;
}

}  // namespace benchways
