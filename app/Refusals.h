// The runs that every front refuses before any visible step, and the checks before encrypting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tarnwort {

// The longest text that the cipher takes: its length is a 32-bit count.
inline constexpr std::uint64_t kMaxTextLength = 2147483647;
// The text length n as the cipher counts it; refuses a text of more than `longest` characters
// (smaller than the cipher's limit only where a test makes it so).
std::int32_t TextLength(std::size_t codeUnits, std::uint64_t longest = kMaxTextLength);
[[noreturn]] void RefuseTooLong(std::uint64_t longest = kMaxTextLength);
// A non-empty source needs a key.
void RefuseEmptyKey(std::string_view source, std::string_view key);
// A sealed block needs a key even for an empty text: without one it could not be opened.
void RefuseEmptyKey(std::string_view key);
// A cipher text that would not decrypt to the plain text is never produced. The byte is named
// by its line and column, or for a text of bytes by its offset.
enum class TPlaceStyle { LineAndColumn, ByteOffset };
void RefuseLossyByte(std::string_view plain, std::int32_t n, std::string_view key,
                     TPlaceStyle style = TPlaceStyle::LineAndColumn);
// Both, in this order: the checks of a plain text of n characters before it is encrypted.
void CheckBeforeEncrypt(std::string_view plain, std::int32_t n, std::string_view key,
                        TPlaceStyle style = TPlaceStyle::LineAndColumn);

}  // namespace tarnwort
