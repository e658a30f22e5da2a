// How a field shows its 8-bit text, and how the shown text reads back to the same bytes.
//
// Shown: CR LF as a line break (LF), TAB as a tab, every other byte 0x00-0x1F as its control
// picture U+2400 + byte, 0x7F as U+2421, every other byte as its Windows-1252 character.
// Read back: a line break (U+2029, U+2028, LF or CR LF) as CR LF, a lone CR as 0x0D, control
// pictures as their byte, raw control characters as themselves, Windows-1252 characters as their
// byte. Any other character is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarnwort::shown {

std::u16string fromBytes(std::string_view bytes);
// The same shown text in UTF-8.
std::string fromBytesUtf8(std::string_view bytes);
// Throws TCommandError naming the first character that has no byte, with its line and column.
std::string toBytes(std::u16string_view shown);

// The character that shows one byte standing on its own (not part of a CR LF), in UTF-8.
std::string charOfByte(std::uint8_t byte);

struct TPlace {
    std::size_t line;    // from 1
    std::size_t column;  // from 1, in shown characters
};
// Where the byte at index stands in the shown text.
TPlace placeOfByte(std::string_view bytes, std::size_t index);

}  // namespace tarnwort::shown
