// The text block's parts at 10 MiB: CRC-24, Base64 both ways, and writing and reading whole
// blocks (target: at least 1 GB/s each).
#include "textblock/Base64.h"
#include "textblock/TextBlock.h"

#include "BenchText.h"

#include <benchmark/benchmark.h>

namespace {

const std::string kBytes = benchtext::randomText(10 << 20);

void BM_Crc24(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(textblock::Crc24(kBytes));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes.size()));
    state.counters["target_GBps"] = 1;
}
BENCHMARK(BM_Crc24)->Unit(benchmark::kMillisecond);

void BM_Base64Encode(benchmark::State& state) {
    for (auto _ : state) {
        std::string out;
        textblock::base64::append(out, kBytes);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes.size()));
    state.counters["target_GBps"] = 1;
}
BENCHMARK(BM_Base64Encode)->Unit(benchmark::kMillisecond);

void BM_Base64Decode(benchmark::State& state) {
    std::string encoded;
    textblock::base64::append(encoded, kBytes);
    for (auto _ : state) {
        std::string text = encoded;
        benchmark::DoNotOptimize(textblock::base64::decodeInPlace(text));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes.size()));
    state.counters["target_GBps"] = 1;
}
BENCHMARK(BM_Base64Decode)->Unit(benchmark::kMillisecond);

void BM_WriteBlock(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(textblock::Write(kBytes));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes.size()));
}
BENCHMARK(BM_WriteBlock)->Unit(benchmark::kMillisecond);

void BM_ReadBlock(benchmark::State& state) {
    const std::string block = "Mail davor\n" + textblock::Write(kBytes) + "danach\n";
    for (auto _ : state) {
        benchmark::DoNotOptimize(textblock::Find(block));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes.size()));
}
BENCHMARK(BM_ReadBlock)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
