// Windows-1252, which stands for the system's ANSI code page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwort::cp1252 {

char16_t decodeByte(std::uint8_t byte);
std::optional<std::uint8_t> encodeChar(char16_t c);

// Every byte value decodes to one UTF-16 code unit.
std::u16string decode(std::string_view bytes);
// The number of UTF-16 code units that decode() gives: one per byte on this single-byte page.
inline std::size_t decodedLength(std::string_view bytes) {
    return bytes.size();
}
// A code unit without a byte becomes the default character '?'.
std::string encode(std::u16string_view text);

// encode(decode(bytes)), without the UTF-16 text in between.
std::string reencode(std::string_view bytes);

}  // namespace tarnwort::cp1252
