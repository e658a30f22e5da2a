// What the reader's vector lanes share, whatever their machine: what a run of them gives back, and
// the tables and the rule by which they read.
#pragma once

#include "text/Cp1252.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace tarnwort::utf8text::lanes {

struct TTaken {
    std::size_t read;       // bytes of UTF-8 taken, whole characters
    std::size_t written;    // bytes written for them
    std::size_t lineFeeds;  // LF among them
    std::size_t lineEnd;    // written bytes up to the last LF's end, where there is one
    bool stopped;           // at a character that the lanes leave
    bool zeroOr255;         // where only measured: whether a byte 0 or 255 is among them
};

// For each mask of 8 bytes, the places of its marked bytes in order (a shuffle that packs
// them), the rest zero (0xFF).
inline constexpr std::array<std::uint64_t, 256> kPacking = [] {
    std::array<std::uint64_t, 256> table{};
    for (unsigned mask = 0; mask < 256; ++mask) {
        std::uint64_t shuffle = ~std::uint64_t{0};
        unsigned place = 0;
        for (unsigned b = 0; b < 8; ++b) {
            if ((mask >> b) & 1u) {
                shuffle &= ~(std::uint64_t{0xFF} << (8 * place));
                shuffle |= std::uint64_t{b} << (8 * place);
                ++place;
            }
        }
        table[mask] = shuffle;
    }
    return table;
}();

// The punctuation that German text uses, E2 80 93..A6 (–—‘’‚“”„•…), by the third byte's low
// nibble, which tells them apart: the byte in Windows-1252, and the third byte it stands for
// (zero where there is none). The lanes leave the rest of U+2010..U+203F (†‡‰‹›) to the reader.
struct TPunctuation {
    std::array<std::uint8_t, 16> bytes;
    std::array<std::uint8_t, 16> thirds;
};
inline constexpr TPunctuation kPunctuation = [] {
    TPunctuation table{};
    for (unsigned b = 0; b < cp1252::kHighTable.size(); ++b) {
        const unsigned c = cp1252::kHighTable[b];
        const unsigned third = 0x80 | (c & 0x3F);
        if (c >= 0x2013 && c <= 0x2026 && third != 0xA0 && third != 0xA1) {
            table.bytes[third & 0x0F] = static_cast<std::uint8_t>(0x80 + b);
            table.thirds[third & 0x0F] = static_cast<std::uint8_t>(third);
        }
    }
    return table;
}();

// Where the character that takes in the byte at `at` starts: at the lead byte of a sequence
// that stands open before it, else at `at`. The two bytes before are the text's.
inline std::ptrdiff_t StartOfCharacter(const unsigned char* from, std::ptrdiff_t at) {
    const unsigned char last = from[at - 1];
    if (last >= 0xC0) {
        return at - 1;
    }
    return last >= 0x80 && from[at - 2] >= 0xE0 ? at - 2 : at;
}

}  // namespace tarnwort::utf8text::lanes
