// Throughput of both directions against memcpy of the same buffers.
#include "cipher/Cipher.h"

#include "BenchText.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace {

constexpr std::string_view kKey = "Sonnenblumenfeld7";  // 17 bytes

void BM_Encrypt(benchmark::State& state) {
    const std::string text = benchtext::randomText(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(cipher::Encrypt(text, kKey));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_Decrypt(benchmark::State& state) {
    const std::string text =
        cipher::Encrypt(benchtext::randomText(static_cast<std::size_t>(state.range(0))), kKey);
    for (auto _ : state) {
        benchmark::DoNotOptimize(cipher::Decrypt(text, kKey));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_Memcpy(benchmark::State& state) {
    const std::string text = benchtext::randomText(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        std::string out(text.size(), '\0');
        std::memcpy(out.data(), text.data(), text.size());
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_Encrypt)->Arg(1 << 20)->Arg(16 << 20);
BENCHMARK(BM_Decrypt)->Arg(1 << 20)->Arg(16 << 20);
BENCHMARK(BM_Memcpy)->Arg(1 << 20)->Arg(16 << 20);

}  // namespace
