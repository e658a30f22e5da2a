// The text block's parts at 16 MiB on one core, each way the processor has: CRC-24 (target at
// least 8 GB/s), Base64 encoding (4 GB/s of bytes) and decoding (3 GB/s of bytes out), each into
// storage allocated beforehand; the tables, the portable way, beside them. Then writing and
// reading whole blocks.
#include "textblock/Base64.h"
#include "textblock/Crc24.h"
#include "textblock/TextBlock.h"

#include "BenchText.h"

#include "WaysCheck.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Built once before main and shared by all benchmarks here, so its making is never timed.
const std::string kBytes = benchtext::randomText(16 << 20);

// True tells the caller to return at once: SkipWithError only marks the run and does not leave the
// benchmark, which would go on to call a way that the processor lacks.
bool skipUnavailable(benchmark::State& state, bool available) {
    if (!available) {
        state.SkipWithError("this processor does not have this way");
    }
    return !available;
}

void BM_Crc24(benchmark::State& state) {
    // The argument is cast straight to the enum, so the numbers registered below must keep to the
    // order of TPath.
    const auto path = static_cast<textblock::crc24::TPath>(state.range(0));
    if (skipUnavailable(state, textblock::crc24::Available(path))) {
        return;
    }
    for (auto _ : state) {
        // Starts from kStart in every round, so each one does the same work and none depends on
        // the last.
        benchmark::DoNotOptimize(textblock::crc24::AddBy(path, textblock::crc24::kStart, kBytes));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes.size()));
    // A target of 0 means that the tables have none to meet.
    state.counters["target_GBps"] = path == textblock::crc24::TPath::Tables ? 0 : 8;
}
// 0: tables, 1: carry-less multiplication in 16 bytes, 2: in 32.
BENCHMARK(BM_Crc24)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_Base64Encode(benchmark::State& state) {
    const auto path = static_cast<textblock::base64::TPath>(state.range(0));
    if (skipUnavailable(state, textblock::base64::available(path))) {
        return;
    }
    std::string out(textblock::base64::encodedLength(kBytes.size()), '\0');
    for (auto _ : state) {
        benchmark::DoNotOptimize(textblock::base64::encodeToBy(path, out.data(), kBytes));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes.size()));
    state.counters["target_GBps"] = path == textblock::base64::TPath::Tables ? 0 : 4;
}
// 0: tables, 1: SSSE3, 2: AVX2, 4: AVX-512.
BENCHMARK(BM_Base64Encode)->Arg(0)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

// As a block's lines are written: 48 bytes, 64 characters and a line end each.
void BM_Base64EncodeLines(benchmark::State& state) {
    const auto path = static_cast<textblock::base64::TPath>(state.range(0));
    if (skipUnavailable(state, textblock::base64::available(path))) {
        return;
    }
    const std::size_t lines = kBytes.size() / 48;
    std::string out(lines * 65, '\0');
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            textblock::base64::encodeLinesBy(path, out.data(), kBytes.data(), lines, 48, "\n"));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * lines * 48));
    state.counters["target_GBps"] = path == textblock::base64::TPath::Tables ? 0 : 4;
}
BENCHMARK(BM_Base64EncodeLines)->Arg(0)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_Base64Decode(benchmark::State& state) {
    const auto path = static_cast<textblock::base64::TPath>(state.range(0));
    if (skipUnavailable(state, textblock::base64::available(path))) {
        return;
    }
    std::string encoded;
    textblock::base64::append(encoded, kBytes);
    // Three bytes of room beyond the plain size: 16777216 bytes are 5592405 triples and one byte
    // over, so a last quad written as a full triple would end two bytes past them.
    std::vector<unsigned char> out(kBytes.size() + 3);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            textblock::base64::decodeQuadsBy(path, out.data(), encoded.data(), encoded.size()));
        benchmark::ClobberMemory();
    }
    // Counts the decoded bytes, not the Base64 characters read, which are about a third more.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes.size()));
    state.counters["target_GBps"] = path == textblock::base64::TPath::Tables ? 0 : 3;
}
BENCHMARK(BM_Base64Decode)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_WriteBlock(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(textblock::Write(kBytes));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes.size()));
}
BENCHMARK(BM_WriteBlock)->Unit(benchmark::kMillisecond);

void BM_ReadBlock(benchmark::State& state) {
    // Lines before and after the block make Find locate it within other text, as in a mail.
    const std::string block = "Mail davor\n" + textblock::Write(kBytes) + "danach\n";
    for (auto _ : state) {
        benchmark::DoNotOptimize(textblock::Find(block));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes.size()));
}
BENCHMARK(BM_ReadBlock)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    using textblock::base64::detail::Chosen;
    using textblock::base64::detail::TUse;
    const auto taken = [](TUse use) { return std::to_string(static_cast<int>(Chosen(use))); };
    benchways::Chosen()["BM_Base64Encode"] = taken(TUse::Bytes);
    benchways::Chosen()["BM_Base64EncodeLines"] = taken(TUse::Lines);
    benchways::Chosen()["BM_Base64Decode"] = taken(TUse::Decoding);
    return benchways::Main(argc, argv);
}
