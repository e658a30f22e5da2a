// Windows-1252, which stands for the system's ANSI code page.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwort::cp1252 {

// Bytes 0x80..0x9F, from the Unicode Consortium's mapping file
// MAPPINGS/VENDORS/MICSFT/WINDOWS/CP1252.TXT. The five bytes it leaves unassigned (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) map to the C1 control of the same value, as Windows' own converter does.
inline constexpr std::array<char16_t, 32> kHighTable = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 0x98
};

inline constexpr std::array<char16_t, 256> kDecodeTable = [] {
    std::array<char16_t, 256> table{};
    for (int b = 0; b < 256; ++b) {
        table[b] = (b >= 0x80 && b < 0xA0) ? kHighTable[b - 0x80] : static_cast<char16_t>(b);
    }
    return table;
}();

inline char16_t decodeByte(std::uint8_t byte) {
    return kDecodeTable[byte];
}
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
