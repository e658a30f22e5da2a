#include "app/Refusals.h"

#include "cipher/Cipher.h"
#include "text/CommandError.h"
#include "text/ShownText.h"

#include <algorithm>
#include <limits>
#include <string>

namespace tarnwort {

std::int32_t TextLength(std::size_t codeUnits, std::uint64_t longest) {
    if (codeUnits > std::min(longest, kMaxTextLength)) {
        RefuseTooLong(longest);
    }
    return static_cast<std::int32_t>(codeUnits);
}

void RefuseTooLong(std::uint64_t longest) {
    throw TCommandError("Der Text ist zu lang: höchstens " + std::to_string(longest) +
                        " Zeichen sind möglich.");
}

void RefuseEmptyKey(std::string_view source, std::string_view key) {
    if (!source.empty()) {
        RefuseEmptyKey(key);
    }
}

void RefuseEmptyKey(std::string_view key) {
    if (key.empty()) {
        throw TCommandError("Bitte einen Schlüssel eingeben.");
    }
}

void RefuseLossyByte(std::string_view plain, std::int32_t n, std::string_view key,
                     TPlaceStyle style) {
    const auto at = cipher::FirstLossyPosition(plain, n, key);
    if (at && style == TPlaceStyle::ByteOffset) {
        throw TCommandError("Byte " + std::to_string(*at + 1) + " (Wert " +
                            std::to_string(static_cast<std::uint8_t>(plain[*at])) +
                            ") lässt sich mit diesem Schlüssel nicht verlustfrei verschlüsseln: "
                            "--binary ist für 8-Bit-Texte aus den Bytes 1 bis 254, die das "
                            "Verfahren sicher wiederherstellt.");
    }
    if (at) {
        const auto place = shown::placeOfByte(plain, *at);
        throw TCommandError("Das Zeichen „" +
                            shown::charOfByte(static_cast<std::uint8_t>(plain[*at])) +
                            "“ in Zeile " + std::to_string(place.line) + ", Spalte " +
                            std::to_string(place.column) +
                            " lässt sich mit diesem Schlüssel nicht verlustfrei verschlüsseln.");
    }
}

void CheckBeforeEncrypt(std::string_view plain, std::int32_t n, std::string_view key,
                        TPlaceStyle style) {
    RefuseEmptyKey(plain, key);
    RefuseLossyByte(plain, n, key, style);
}

}  // namespace tarnwort
