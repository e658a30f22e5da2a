// The benchmarks of a binary whose first argument is the way (0 the portable one, then the vector
// ways), printed as usual and then each way beside the portable one, median against median. A
// way slower than the portable one fails the run: the program would then be better off without
// it.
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

class TWaysReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto speed = run.counters.find("bytes_per_second");
            if (run.error_occurred || speed == run.counters.end() ||
                !(run.aggregate_name.empty() || run.aggregate_name == "median")) {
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
            auto& ways = m_speeds[run.run_name.function_name + rest];
            // A median, where there is one, over the single runs.
            if (run.aggregate_name == "median" || ways.find(way) == ways.end()) {
                ways[way] = speed->second.value;
            }
        }
    }

    // Prints each way beside the portable one; false where one is slower.
    bool check() const {
        bool allFaster = true;
        std::printf("\nEach way beside the portable one (way 0), median against median:\n");
        for (const auto& [name, ways] : m_speeds) {
            const auto portable = ways.find("0");
            if (portable == ways.end() || portable->second <= 0) {
                continue;
            }
            for (const auto& [way, speed] : ways) {
                if (way == "0") {
                    continue;
                }
                const double ratio = speed / portable->second;
                const bool faster = ratio >= 1.0;
                allFaster = allFaster && faster;
                std::printf("  %-28s way %s: %6.2f GB/s, %5.2fx the portable way's %6.2f GB/s%s\n",
                            name.c_str(), way.c_str(), speed / 1e9, ratio, portable->second / 1e9,
                            faster ? "" : "  SLOWER: this way should not be taken");
            }
        }
        return allFaster;
    }

  private:
    std::map<std::string, std::map<std::string, double>> m_speeds;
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
