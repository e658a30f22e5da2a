// Reading 16 MiB of German UTF-8 (umlauts, „…“, €, LF and CR LF lines) as 8-bit text on one
// core, each way the processor has: whole into a string (also a text dense with characters that
// the lanes leave), and read where it stands, measured once and then handed out a piece at a
// time, as tarnwort-cli encrypts a file; and the bytes back to UTF-8, as it writes what it
// decrypts.
#include "text/Utf8Text.h"

#include "BenchText.h"
#include "WaysCheck.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

const std::string kText = benchtext::germanText(16 << 20);
const std::string kLeft = benchtext::leftCharactersText(16 << 20);

void BM_BytesFromUtf8(benchmark::State& state) {
    using tarnwort::utf8text::TPath;
    const auto path = static_cast<TPath>(state.range(0));
    if (!tarnwort::utf8text::Available(path)) {
        state.SkipWithError("this processor does not have this way");
        return;
    }
    const std::string& text = state.range(1) == 0 ? kText : kLeft;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tarnwort::utf8text::BytesFromUtf8By(path, text));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
// Way 0: a character at a time, 1: AVX2, 2: AVX-512; text 0: German, 1: dense with characters
// left.
BENCHMARK(BM_BytesFromUtf8)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->ArgNames({"way", "text"})
    ->Unit(benchmark::kMillisecond);

// The other way: the 8-bit bytes of the German text written as UTF-8 for a file, as tarnwort-cli
// writes what it decrypts, in the writer's pieces.
void BM_PlainUtf8(benchmark::State& state) {
    using tarnwort::utf8text::TPath;
    const auto path = static_cast<TPath>(state.range(0));
    if (!tarnwort::utf8text::Available(path)) {
        state.SkipWithError("this processor does not have this way");
        return;
    }
    static const std::string bytes = tarnwort::utf8text::BytesFromUtf8(std::string_view(kText));
    for (auto _ : state) {
        std::size_t written = 0;
        tarnwort::utf8text::TPlainUtf8Writer writer(
            path, false, [&written](std::string_view piece) { written += piece.size(); });
        writer.add(bytes);
        writer.finish();
        benchmark::DoNotOptimize(written);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
// Way 0: eight bytes at a time where they need no change, 1: AVX2.
BENCHMARK(BM_PlainUtf8)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Where it stands, by each way of reading (as BM_BytesFromUtf8's).
void BM_MeasureUtf8(benchmark::State& state) {
    using tarnwort::utf8text::TPath;
    const auto path = static_cast<TPath>(state.range(0));
    if (!tarnwort::utf8text::Available(path)) {
        state.SkipWithError("this processor does not have this way");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(tarnwort::utf8text::TUtf8Bytes(path, kText).size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kText.size()));
}
BENCHMARK(BM_MeasureUtf8)->DenseRange(0, 2)->ArgName("way")->Unit(benchmark::kMillisecond);

void BM_ReadMeasuredUtf8(benchmark::State& state) {
    using tarnwort::utf8text::TPath;
    const auto path = static_cast<TPath>(state.range(0));
    if (!tarnwort::utf8text::Available(path)) {
        state.SkipWithError("this processor does not have this way");
        return;
    }
    const tarnwort::utf8text::TUtf8Bytes bytes(path, kText);
    std::size_t sum = 0;
    for (auto _ : state) {
        bytes.read(0, bytes.size(), [&sum](std::string_view piece) { sum += piece.size(); });
    }
    benchmark::DoNotOptimize(sum);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kText.size()));
}
BENCHMARK(BM_ReadMeasuredUtf8)->DenseRange(0, 2)->ArgName("way")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return benchways::Main(argc, argv);
}
