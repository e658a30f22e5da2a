// The commands over the fakes: encrypt then decrypt restores the source, or the run is refused
// with a message and every control stays as it was.
#include "../tests/FakeControls.h"
#include "FuzzInput.h"
#include "text/CommandError.h"
#include "ui/Commands.h"

#include <cstdlib>

namespace {

struct TSnapshot {
    std::string eingabe, ausgabe, caption;
    std::int32_t min, max, position;
    bool operator==(const TSnapshot&) const = default;
};

TSnapshot snapshot(const tarnwort::fakes::TFakeForm& f) {
    return {f.Eingabe.value(),    f.Ausgabe.value(),    f.Label4.caption,
            f.ProgressBar1.min(), f.ProgressBar1.max(), f.ProgressBar1.position()};
}

// Runs a command; false when it refused the run, which then must have changed nothing.
bool runOrRefuse(void (*command)(const tarnwort::TCommandControls&),
                 tarnwort::fakes::TFakeForm& form) {
    const TSnapshot before = snapshot(form);
    try {
        command(form.controls());
        return true;
    } catch (const tarnwort::TCommandError&) {
        // A damaged block's TBlockError among them.
    }
    if (!(snapshot(form) == before)) {
        std::abort();
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzinput::TReader in(data, size);
    std::string key = in.piece();
    std::string ausgabe = in.piece();
    std::string source = in.rest();
    tarnwort::fakes::TFakeForm form(source, ausgabe, key);
    form.log.enabled = false;
    if (!runOrRefuse(tarnwort::Button1Click, form)) {
        return 0;
    }
    if (form.Eingabe.value() != source) {
        std::abort();
    }
    form.Eingabe.setText("anderes");
    if (runOrRefuse(tarnwort::Button2Click, form) && !source.empty() &&
        form.Eingabe.value() != source) {
        std::abort();
    }
    return 0;
}
