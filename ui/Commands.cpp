#include "ui/Commands.h"

#include "app/Refusals.h"
#include "app/Streams.h"
#include "text/Cp1252.h"
#include "ui/ElapsedTime.h"

#include <string>

namespace tarnwort {

namespace {

void resetProgress(IProgressBar& progress, std::int32_t n) {
    progress.setMin(0);
    progress.setMax(n);
    progress.setPosition(0);
}

// Runs one text operation into the destination: each byte is appended, and the progress bar
// advanced, as the cipher produces it, before it produces the next. The destination is
// assembled in memory and set once; when the run fails part-way, the bytes produced so far
// stand in it, as if each had been set on its own. Nothing changes the progress bar behind the
// command's back, so its position is read once per run.
template <bool Encrypting>
void produce(std::string_view source, std::int32_t n, std::string_view key, ITextField& destination,
             IProgressBar& progress) {
    destination.setText("");
    std::string produced;
    try {
        produced.reserve(static_cast<std::size_t>(n));
        std::int32_t position = progress.position();
        const auto append = [&](std::uint8_t byte) {
            produced.push_back(static_cast<char>(byte));
            progress.setPosition(++position);
        };
        if constexpr (Encrypting) {
            EncryptText(source, n, key, append);
        } else {
            DecryptText(source, n, key, append);
        }
    } catch (...) {
        try {
            destination.setText(produced);
        } catch (...) {
            // The first failure is the one to report.
        }
        throw;
    }
    destination.setText(produced);
    progress.setPosition(0);
}

void reportElapsed(const TCommandControls& c, std::chrono::steady_clock::time_point start) {
    c.Label4.setCaption(ElapsedCaption(c.clock.now() - start, c.timeSettings));
}

}  // namespace

void Button1Click(const TCommandControls& c) {
    TEncryptReport report;
    EncryptCommand(c, report);
}

void Button2Click(const TCommandControls& c) {
    TDecryptReport report;
    DecryptCommand(c, report);
}

void EncryptCommand(const TCommandControls& c, TEncryptReport& report) {
    const auto start = c.clock.now();
    const std::string typed = c.Eingabe.text();
    report.key = secret::TSecret(c.Schluessel.text());
    const std::string_view key = report.key.view();
    const std::int32_t n = TextLength(cp1252::decodedLength(typed));
    const std::string reencoded = cp1252::reencode(typed);
    CheckBeforeEncrypt(reencoded, n, key);

    c.Eingabe.setText(reencoded);
    const std::string source = c.Eingabe.text();
    if (!source.empty()) {
        resetProgress(c.ProgressBar1, n);
        produce<true>(source, n, key, c.Ausgabe, c.ProgressBar1);
    }
    reportElapsed(c, start);
}

void DecryptCommand(const TCommandControls& c, TDecryptReport& report) {
    TCipherSource source = ReadAusgabe(c.Ausgabe);
    const secret::TSecret key(c.Schluessel.text());
    const std::string_view bytes = source.open(key.view());
    const std::int32_t n = TextLength(cp1252::decodedLength(bytes));
    RefuseEmptyKey(bytes, key.view());
    report.origin = source.origin();
    report.notice = source.notice();

    const auto start = c.clock.now();
    resetProgress(c.ProgressBar1, n);
    // Nothing can change Ausgabe while a command runs: the steps' second reading of it would
    // give the bytes read first.
    if (!bytes.empty()) {
        produce<false>(bytes, n, key.view(), c.Eingabe, c.ProgressBar1);
    }
    reportElapsed(c, start);
}

TCipherSource ReadAusgabe(const ITextField& ausgabe) {
    if (ausgabe.holdsTextSet()) {
        return TCipherSource(ausgabe.text(), TLookFor::CipherTextOnly,
                             [](std::string&& bytes) { return std::move(bytes); });
    }
    bool readable = true;
    std::string text = ausgabe.textAsItStands(readable);
    return TCipherSource(std::move(text), TLookFor::BlockOrCipherText,
                         [&](std::string&& asItStands) {
                             // A character without a byte is refused as the field refuses it.
                             return readable ? std::move(asItStands) : ausgabe.text();
                         });
}

}  // namespace tarnwort
