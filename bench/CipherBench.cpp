// Throughput of both directions against memcpy of the same buffer into a pre-allocated one, in
// the same run; each reports its ratio to memcpy beside the target (at least 0.5 at 16 MiB and
// 0.3 at 1 MiB).
#include "cipher/Cipher.h"

#include "BenchText.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>

namespace {

constexpr std::string_view kKey = "Sonnenblumenfeld7";  // 17 bytes

// Bytes per second of memcpy into a buffer allocated and touched beforehand: the best of a few.
double memcpySpeed(const std::string& text) {
    std::string out(text.size(), '\0');
    double best = 0;
    for (int round = 0; round < 20; ++round) {
        const auto start = std::chrono::steady_clock::now();
        std::memcpy(out.data(), text.data(), text.size());
        benchmark::DoNotOptimize(out);
        const double s =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        best = std::max(best, double(text.size()) / s);
    }
    return best;
}

template <class Operation>
void againstMemcpy(benchmark::State& state, const std::string& text, Operation operation) {
    const double memcpyBytesPerSecond = memcpySpeed(text);
    for (auto _ : state) {
        benchmark::DoNotOptimize(operation(text));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
    // Bytes per second over memcpy's: the ratio to hold against the target.
    state.counters["x_memcpy"] = benchmark::Counter(double(state.range(0)) / memcpyBytesPerSecond,
                                                    benchmark::Counter::kIsIterationInvariantRate);
    state.counters["target_x_memcpy"] = state.range(0) >= (16 << 20) ? 0.5 : 0.3;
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

BENCHMARK(BM_Encrypt)->Arg(1 << 20)->Arg(16 << 20);
BENCHMARK(BM_Decrypt)->Arg(1 << 20)->Arg(16 << 20);
BENCHMARK(BM_Memcpy)->Arg(1 << 20)->Arg(16 << 20);

}  // namespace
