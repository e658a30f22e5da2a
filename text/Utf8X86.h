// UTF-8 to 8-bit text in the vector lanes of x86-64 (AVX2, 32 bytes at a time, or AVX-512, 64),
// for the reader in Utf8Text.cpp, which checks that the processor has them and reads what they
// leave.
#pragma once

#include "text/Cp1252.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace tarnwort::utf8text::x86 {

bool HasAvx2();
// AVX-512 with its byte instructions (BW, VBMI, VBMI2: byte compares into masks, byte
// permutes, packing by mask), and BMI2.
bool HasAvx512();

struct TTaken {
    std::size_t read;       // bytes of UTF-8 taken, whole characters
    std::size_t written;    // bytes written for them
    std::size_t lineFeeds;  // LF among them
    std::size_t lineEnd;    // written bytes up to the last LF's end, where there is one
    bool stopped;           // at a character that the lanes leave
    bool zeroOr255;         // where only measured: whether a byte 0 or 255 is among them
};

// Reads the text at from as the field rule does, as long as it holds only ASCII, the two-byte
// characters U+00A0..U+00FF (Latin-1's upper half, the same bytes in Windows-1252) and the
// punctuation of German text („“‚‘’–—…•) and €: LF is written as CR LF
// unless a CR stands before it, every other character as its byte. Stops before the first character
// of anything else (or malformed), where fewer than 32 of the n bytes are left, or where fewer
// than 128 bytes of room are left. Reads the two bytes before from, which must be the text's,
// and nothing past from + n; writes nothing past to + room.
TTaken RunAvx2(char* to, std::size_t room, const unsigned char* from, std::size_t n);
// The same, but the bytes are only counted, not written, and looked at for a 0 or a 255; their
// lines are not counted (lineFeeds and lineEnd stay 0).
TTaken MeasureAvx2(const unsigned char* from, std::size_t n);
// The same two in AVX-512, 64 bytes at a time: they stop where fewer than 64 bytes are left.
TTaken RunAvx512(char* to, std::size_t room, const unsigned char* from, std::size_t n);
TTaken MeasureAvx512(const unsigned char* from, std::size_t n);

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

// Windows-1252 to the UTF-8 of the plain text as a file gets it (CR LF as LF, every other byte
// as its character), until fewer than 16 bytes are left. Reads nothing past from + n; writes
// up to 32 bytes past to + written.
struct TPlainRun {
    std::size_t read;
    std::size_t written;
};
TPlainRun PlainUtf8Avx2(char* to, const unsigned char* from, std::size_t n);

}  // namespace tarnwort::utf8text::x86
