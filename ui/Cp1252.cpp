#include "ui/Cp1252.h"

#include <array>

namespace tarnwort::cp1252 {

namespace {

// Bytes 0x80..0x9F, from the Unicode Consortium's mapping file
// MAPPINGS/VENDORS/MICSFT/WINDOWS/CP1252.TXT. The five bytes it leaves unassigned (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) map to the C1 control of the same value, as Windows' own converter does.
constexpr std::array<char16_t, 32> kHighTable = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 0x98
};

constexpr std::array<char16_t, 256> kDecodeTable = [] {
    std::array<char16_t, 256> table{};
    for (int b = 0; b < 256; ++b) {
        table[b] = (b >= 0x80 && b < 0xA0) ? kHighTable[b - 0x80] : static_cast<char16_t>(b);
    }
    return table;
}();

// The byte of every UTF-16 code unit, -1 where it has none.
constexpr std::array<std::int16_t, 65536> kEncodeTable = [] {
    std::array<std::int16_t, 65536> table{};
    table.fill(-1);
    for (int b = 0; b < 256; ++b) {
        table[kDecodeTable[b]] = static_cast<std::int16_t>(b);
    }
    return table;
}();

// encode(decode(b)) for every byte, composed once.
constexpr std::array<char, 256> kReencodeTable = [] {
    std::array<char, 256> table{};
    for (int b = 0; b < 256; ++b) {
        const std::int16_t back = kEncodeTable[kDecodeTable[b]];
        table[b] = back < 0 ? '?' : static_cast<char>(back);
    }
    return table;
}();

}  // namespace

char16_t decodeByte(std::uint8_t byte) {
    return kDecodeTable[byte];
}

std::optional<std::uint8_t> encodeChar(char16_t c) {
    const std::int16_t b = kEncodeTable[c];
    return b < 0 ? std::nullopt : std::optional<std::uint8_t>(static_cast<std::uint8_t>(b));
}

std::u16string decode(std::string_view bytes) {
    std::u16string text(bytes.size(), u'\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        text[i] = kDecodeTable[static_cast<std::uint8_t>(bytes[i])];
    }
    return text;
}

std::string encode(std::u16string_view text) {
    std::string bytes(text.size(), '\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::int16_t b = kEncodeTable[text[i]];
        bytes[i] = b < 0 ? '?' : static_cast<char>(b);
    }
    return bytes;
}

std::string reencode(std::string_view bytes) {
    std::string out(bytes.size(), '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        out[i] = kReencodeTable[static_cast<std::uint8_t>(bytes[i])];
    }
    return out;
}

}  // namespace tarnwort::cp1252
