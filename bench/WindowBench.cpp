// The real form on the offscreen platform: each command against a bare setPlainText of the
// same result text into a field of the same size.
#include "cipher/Cipher.h"
#include "ui/AnsiMemo.h"
#include "ui/QtShownText.h"
#include "ui/Verbesserung1.h"

#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>

#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr const char* kKey = "Sonnenblumenfeld7";

// Lines of about 70 characters from every byte value 1..254, ending in CR LF.
std::string plainText(std::size_t size) {
    std::mt19937 rng(42);
    std::string s;
    s.reserve(size);
    while (s.size() + 2 < size) {
        if (rng() % 70 == 0) {
            s += "\r\n";
        } else {
            s.push_back(static_cast<char>(1 + rng() % 254));
        }
    }
    s.resize(size, 'x');
    return s;
}

struct TBenchForm {
    TBenchForm() {
        form.findChild<QComboBox*>("Schluessel")->setEditText(kKey);
        eingabe = form.findChild<TAnsiMemo*>("Eingabe");
        ausgabe = form.findChild<TAnsiMemo*>("Ausgabe");
        form.show();
    }
    TForm1 form;
    TAnsiMemo* eingabe;
    TAnsiMemo* ausgabe;
};

void BM_EncryptCommand(benchmark::State& state) {
    TBenchForm f;
    const std::string plain = plainText(static_cast<std::size_t>(state.range(0)));
    f.eingabe->setText(plain);
    for (auto _ : state) {
        state.PauseTiming();
        f.ausgabe->setText("");
        state.ResumeTiming();
        f.form.Button1Click();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_DecryptCommand(benchmark::State& state) {
    TBenchForm f;
    f.ausgabe->setText(cipher::Encrypt(plainText(static_cast<std::size_t>(state.range(0))), kKey));
    for (auto _ : state) {
        state.PauseTiming();
        f.eingabe->setText("");
        state.ResumeTiming();
        f.form.Button2Click();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// The bare widget: setPlainText of a command's result into an empty field; the second argument
// says which: 1 the encrypt command's cipher text, 0 the decrypt command's plain text.
void BM_BareSetPlainText(benchmark::State& state) {
    const std::string plain = plainText(static_cast<std::size_t>(state.range(0)));
    const QString shown = ShownQString(state.range(1) == 1 ? cipher::Encrypt(plain, kKey) : plain);
    QPlainTextEdit edit;
    edit.resize(305, 329);
    edit.show();
    for (auto _ : state) {
        state.PauseTiming();
        edit.clear();
        state.ResumeTiming();
        edit.setPlainText(shown);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_EncryptCommand)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecryptCommand)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSetPlainText)
    ->ArgsProduct({{1 << 20, 10 << 20}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
