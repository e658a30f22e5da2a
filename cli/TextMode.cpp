#include "cli/TextMode.h"

#include "ui/CommandError.h"
#include "ui/ShownText.h"
#include "ui/Utf8.h"

#include <algorithm>

namespace tarnwort::cli {

namespace {

std::u16string utf16Of(std::string_view utf8, std::size_t offset) {
    std::size_t bad = 0;
    std::optional<std::u16string> text = utf8::toUtf16(utf8, &bad);
    if (!text) {
        throw TCommandError("Die Eingabe ist kein gültiges UTF-8 (Byte " +
                            std::to_string(offset + bad + 1) + ").");
    }
    return std::move(*text);
}

}  // namespace

std::string BytesFromUtf8(std::string_view utf8) {
    // In pieces, so that no UTF-16 copy of a huge text is held at once. A piece never ends
    // inside a character or between the CR and the LF of a line break.
    constexpr std::size_t kPiece = 1 << 20;
    std::string bytes;
    bytes.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        std::size_t end = std::min(utf8.size(), pos + kPiece);
        while (end < utf8.size() && end > pos + 1 &&
               ((static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80 || utf8[end - 1] == '\r')) {
            --end;
        }
        const std::u16string piece = utf16Of(utf8.substr(pos, end - pos), pos);
        try {
            bytes += shown::toBytes(piece);
        } catch (const TCommandError&) {
            // Read again from the start, so that the message names the right line and column.
            shown::toBytes(utf16Of(utf8.substr(0, end), 0));
            throw;
        }
        pos = end;
    }
    return bytes;
}

std::string Utf8FromBytes(std::string_view bytes) {
    return shown::fromBytesUtf8(bytes);
}

}  // namespace tarnwort::cli
