// The sealed block: one key derivation at the default costs, and sealing and opening 10 MiB
// (each with its derivation, as a user waits for it).
#include "textblock/SealedBlock.h"

#include "BenchText.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

const std::string kKey = "Sonnenblumenfeld7";

void BM_DeriveDefaultCosts(benchmark::State& state) {
    // Sealing nothing is the derivation and a 16-byte tag.
    for (auto _ : state) {
        benchmark::DoNotOptimize(textblock::Seal("", kKey));
    }
}
BENCHMARK(BM_DeriveDefaultCosts)->Unit(benchmark::kMillisecond)->Iterations(3);

const std::string kTenMebibytes = benchtext::randomText(10 << 20);

void BM_Seal10MiB(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(textblock::Seal(kTenMebibytes, kKey));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kTenMebibytes.size()));
}
BENCHMARK(BM_Seal10MiB)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Open10MiB(benchmark::State& state) {
    const std::string sealed = textblock::Seal(kTenMebibytes, kKey);
    for (auto _ : state) {
        benchmark::DoNotOptimize(textblock::Open(sealed, kKey));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kTenMebibytes.size()));
}
BENCHMARK(BM_Open10MiB)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
