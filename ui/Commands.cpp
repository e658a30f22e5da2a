#include "ui/Commands.h"

#include "cipher/Cipher.h"
#include "text/CommandError.h"
#include "text/Cp1252.h"
#include "text/Refusals.h"
#include "textblock/SealedBlock.h"
#include "textblock/TextBlock.h"
#include "ui/ElapsedTime.h"

#include <cstring>
#include <optional>
#include <string>

namespace tarnwort {

namespace {

void resetProgress(IProgressBar& progress, std::int32_t n) {
    progress.setMin(0);
    progress.setMax(n);
    progress.setPosition(0);
}

// Runs one text operation into the destination, one progress step per produced byte. The
// destination is assembled in memory and set once; when the run fails part-way, the bytes
// produced so far stand in it, as if each had been appended on its own. The cipher works a
// piece ahead of the steps, which is only computing: the bytes are handed on, and the steps
// taken, one at a time and in order. Nothing changes the progress bar behind the command's
// back, so its position is read once per run.
template <bool Encrypting>
void produce(std::string_view source, std::int32_t n, std::string_view key, ITextField& destination,
             IProgressBar& progress) {
    destination.setText("");
    std::string produced;
    std::size_t count = 0;
    try {
        produced.resize(static_cast<std::size_t>(n));
        std::int32_t position = progress.position();
        cipher::TextPieces<Encrypting>(
            source, n, key, [&](const unsigned char* piece, std::size_t bytes) {
                std::memcpy(produced.data() + count, piece, bytes);
                for (const std::size_t end = count + bytes; count < end;) {
                    ++count;
                    progress.setPosition(++position);
                }
            });
    } catch (...) {
        try {
            produced.resize(count);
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

TCipherSource::TCipherSource(std::string shown, const ITextField& ausgabe, std::string_view key)
    : text(std::move(shown)) {
    if (ausgabe.holdsTextSet()) {
        return;
    }
    std::optional<textblock::TBlock> found = textblock::Find(text);
    if (!found) {
        return;
    }
    sealed = found->kind == textblock::TKind::Sealed;
    block = textblock::CipherBytesOf(std::move(*found), key);
}

TCipherSource::~TCipherSource() {
    if (sealed && block) {
        textblock::Wipe(*block);
    }
}

void Button1Click(const TCommandControls& c) {
    const auto start = c.clock.now();
    const std::string typed = c.Eingabe.text();
    const std::string key = c.Schluessel.text();
    const std::int32_t n = TextLength(cp1252::decodedLength(typed));
    const std::string reencoded = cp1252::reencode(typed);
    RefuseEmptyKey(reencoded, key);
    RefuseLossyByte(reencoded, n, key);

    c.Eingabe.setText(reencoded);
    const std::string source = c.Eingabe.text();
    if (!source.empty()) {
        resetProgress(c.ProgressBar1, n);
        produce<true>(source, n, key, c.Ausgabe, c.ProgressBar1);
    }
    reportElapsed(c, start);
}

void Button2Click(const TCommandControls& c) {
    bool fromSimpleBlock = false;
    DecryptCommand(c, fromSimpleBlock);
}

void DecryptCommand(const TCommandControls& c, bool& fromSimpleBlock) {
    std::string shown = c.Ausgabe.text();
    const std::string key = c.Schluessel.text();
    std::optional<TCipherSource> source(std::in_place, std::move(shown), c.Ausgabe, key);
    const std::int32_t n = TextLength(cp1252::decodedLength(source->bytes()));
    RefuseEmptyKey(source->bytes(), key);

    const auto start = c.clock.now();
    resetProgress(c.ProgressBar1, n);
    // Read again, as the steps say; nothing can have changed the field in between.
    if (std::string again = c.Ausgabe.text(); again != source->text) {
        source.emplace(std::move(again), c.Ausgabe, key);
    }
    fromSimpleBlock = source->block && !source->sealed;
    if (!source->bytes().empty()) {
        produce<false>(source->bytes(), n, key, c.Eingabe, c.ProgressBar1);
    }
    reportElapsed(c, start);
}

}  // namespace tarnwort
