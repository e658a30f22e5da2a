// Throughput of both directions, each giving a new string as the program does, against memcpy
// of the same text into a buffer allocated beforehand, in the same run; each reports its ratio
// to memcpy, median against median, beside the target (at least 0.6 at 16 MiB and 0.3 at 1 MiB).
#include "cipher/Cipher.h"

#include "BenchText.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::string_view kKey = "Sonnenblumenfeld7";  // 17 bytes

double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Each round times a memcpy of the text into a buffer allocated and touched beforehand, then the
// operation, so that both see the machine alike; the ratio is of their medians.
template <class Operation>
void againstMemcpy(benchmark::State& state, const std::string& text, Operation operation) {
    std::string copy(text.size(), '\0');
    std::vector<double> memcpyTimes;
    std::vector<double> times;
    const auto seconds = [](auto&& run) {
        const auto start = std::chrono::steady_clock::now();
        run();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    for (auto _ : state) {
        memcpyTimes.push_back(seconds([&] {
            std::memcpy(copy.data(), text.data(), text.size());
            benchmark::DoNotOptimize(copy.data());
            benchmark::ClobberMemory();
        }));
        const double s = seconds([&] { benchmark::DoNotOptimize(operation(text)); });
        times.push_back(s);
        state.SetIterationTime(s);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
    // Speed over memcpy's, median against median: the ratio to hold against the target.
    state.counters["x_memcpy"] = median(memcpyTimes) / median(times);
    state.counters["target_x_memcpy"] = state.range(0) >= (16 << 20) ? 0.6 : 0.3;
}

void BM_Encrypt(benchmark::State& state) {
    const std::string text = benchtext::randomText(static_cast<std::size_t>(state.range(0)));
    againstMemcpy(state, text, [](const std::string& t) { return cipher::Encrypt(t, kKey); });
}

void BM_Decrypt(benchmark::State& state) {
    const std::string text =
        cipher::Encrypt(benchtext::randomText(static_cast<std::size_t>(state.range(0))), kKey);
    againstMemcpy(state, text, [](const std::string& t) { return cipher::Decrypt(t, kKey); });
}

void BM_Memcpy(benchmark::State& state) {
    const std::string text = benchtext::randomText(static_cast<std::size_t>(state.range(0)));
    std::string out(text.size(), '\0');
    for (auto _ : state) {
        std::memcpy(out.data(), text.data(), text.size());
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_Encrypt)->Arg(1 << 20)->Arg(16 << 20)->UseManualTime();
BENCHMARK(BM_Decrypt)->Arg(1 << 20)->Arg(16 << 20)->UseManualTime();
BENCHMARK(BM_Memcpy)->Arg(1 << 20)->Arg(16 << 20);

}  // namespace
