#include "text/Cp1252.h"

#include <array>

namespace tarnwort::cp1252 {

namespace {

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
