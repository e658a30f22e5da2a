// The field rule: any bytes shown and read back are the same bytes; any UTF-16 text reads as
// bytes or as the German refusal. The command line's text mode: any UTF-8 reads alike from a
// text that stays, from one whose storage the bytes take and from one measured where it stands,
// and alike in vector lanes and a character at a time; any bytes are written alike whole and in
// two pieces.
#include "text/CommandError.h"
#include "text/ShownText.h"
#include "text/Utf8Text.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (tarnwort::shown::toBytes(tarnwort::shown::fromBytes(bytes)) != bytes) {
        std::abort();
    }
    std::u16string text(size / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    }
    try {
        tarnwort::shown::toBytes(text);
    } catch (const tarnwort::TCommandError& e) {
        if (std::string(e.what()).find("gibt es im Zeichensatz Windows-1252 nicht") ==
            std::string::npos) {
            std::abort();
        }
    }
    const auto bytesOf = [](auto&& text) -> std::string {
        try {
            return tarnwort::utf8text::BytesFromUtf8(std::forward<decltype(text)>(text));
        } catch (const tarnwort::TCommandError& e) {
            return std::string("refused: ") + e.what();
        }
    };
    if (bytesOf(std::string_view(bytes)) != bytesOf(std::string(bytes))) {
        std::abort();
    }
    using tarnwort::utf8text::TPath;
    const auto bytesBy = [&bytes](TPath path) -> std::string {
        try {
            return tarnwort::utf8text::BytesFromUtf8By(path, bytes);
        } catch (const tarnwort::TCommandError& e) {
            return std::string("refused: ") + e.what();
        }
    };
    const std::string whole = bytesBy(TPath::Portable);
    for (const TPath path : {TPath::Avx2, TPath::Avx512}) {
        if (tarnwort::utf8text::Available(path) && bytesBy(path) != whole) {
            std::abort();
        }
    }
    const std::size_t cut = size == 0 ? 0 : data[0] % size;
    // Measured where it stands and read again from any byte on, by each way, the same bytes or
    // refusal.
    for (const TPath path : {TPath::Portable, TPath::Avx2, TPath::Avx512}) {
        if (!tarnwort::utf8text::Available(path)) {
            continue;
        }
        std::string measured;
        try {
            const tarnwort::utf8text::TUtf8Bytes stays(path, bytes);
            const std::size_t first = stays.size() == 0 ? 0 : cut % stays.size();
            measured = whole.substr(0, first);
            stays.read(first, stays.size() - first,
                       [&measured](std::string_view piece) { measured += piece; });
            if (stays.holdsZeroOr255() !=
                (measured.find_first_of(std::string("\0\xFF", 2)) != std::string::npos)) {
                std::abort();
            }
        } catch (const tarnwort::TCommandError& e) {
            measured = std::string("refused: ") + e.what();
        }
        if (measured != whole) {
            std::abort();
        }
    }
    for (const bool forTerminal : {false, true}) {
        std::string written;
        tarnwort::utf8text::TPlainUtf8Writer writer(
            forTerminal, [&](std::string_view piece) { written.append(piece); });
        writer.add(std::string_view(bytes).substr(0, cut));
        writer.add(std::string_view(bytes).substr(cut));
        writer.finish();
        if (written != tarnwort::utf8text::PlainUtf8(bytes, forTerminal)) {
            std::abort();
        }
    }
    return 0;
}
