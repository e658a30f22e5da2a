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
    throw TCommandError(TReason::TooLong, {std::to_string(longest)});
}

void RefuseEmptyKey(std::string_view source, std::string_view key) {
    if (!source.empty()) {
        RefuseEmptyKey(key);
    }
}

void RefuseEmptyKey(std::string_view key) {
    if (key.empty()) {
        throw TCommandError(TReason::EmptyKey);
    }
}

void RefuseLossyByte(std::string_view plain, std::int32_t n, std::string_view key,
                     TPlaceStyle style) {
    const auto at = cipher::FirstLossyPosition(plain, n, key);
    if (at && style == TPlaceStyle::ByteOffset) {
        throw TCommandError(
            TReason::LossyByte,
            {std::to_string(*at + 1), std::to_string(static_cast<std::uint8_t>(plain[*at]))});
    }
    if (at) {
        const auto place = shown::placeOfByte(plain, *at);
        throw TCommandError(TReason::LossyCharacter,
                            {shown::charOfByte(static_cast<std::uint8_t>(plain[*at])),
                             std::to_string(place.line), std::to_string(place.column)});
    }
}

void CheckBeforeEncrypt(std::string_view plain, std::int32_t n, std::string_view key,
                        TPlaceStyle style) {
    RefuseEmptyKey(plain, key);
    RefuseLossyByte(plain, n, key, style);
}

}  // namespace tarnwort
