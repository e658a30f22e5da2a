// Both commands end to end over the fake controls, without any widget.
#include "FakeControls.h"
#include "ui/Commands.h"

#include "BenchText.h"

#include <benchmark/benchmark.h>

namespace {

using tarnwort::fakes::TFakeForm;

constexpr const char* kKey = "Sonnenblumenfeld7";

void BM_EncryptCommand(benchmark::State& state) {
    TFakeForm form(benchtext::randomText(static_cast<std::size_t>(state.range(0))), "", kKey);
    form.log.enabled = false;
    for (auto _ : state) {
        // Emptied inside the timed loop, so every round writes its result into an empty field and
        // the clearing counts towards the time.
        form.Ausgabe.setText("");
        tarnwort::Button1Click(form.controls());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
    state.counters["target_GBps"] = 1;  // at 10 MiB
}

void BM_DecryptCommand(benchmark::State& state) {
    TFakeForm form(benchtext::randomText(static_cast<std::size_t>(state.range(0))), "", kKey);
    form.log.enabled = false;
    // Encrypts once before the timing, so that Ausgabe holds the cipher text that each round
    // decrypts.
    tarnwort::Button1Click(form.controls());
    for (auto _ : state) {
        // Only the destination is emptied; the cipher text in Ausgabe has to stay for the next
        // round.
        form.Eingabe.setText("");
        tarnwort::Button2Click(form.controls());
    }
    // Counts the text's length once a round: 10 << 20 is 10485760 bytes.
    state.SetBytesProcessed(state.iterations() * state.range(0));
    state.counters["target_GBps"] = 1;  // at 10 MiB
}

BENCHMARK(BM_EncryptCommand)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecryptCommand)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
