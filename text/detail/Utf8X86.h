// UTF-8 to 8-bit text in the vector lanes of x86-64 (AVX2, 32 bytes at a time, or AVX-512, 64),
// for the reader in Utf8Text.cpp, which checks that the processor has them and reads what they
// leave.
#pragma once

#include "text/detail/Utf8Lanes.h"

#include <cstddef>

namespace tarnwort::utf8text::x86 {

bool HasAvx2();
// AVX-512 with its byte instructions (BW, VBMI, VBMI2: byte compares into masks, byte
// permutes, packing by mask), and BMI2.
bool HasAvx512();

// Reads the text at from as the field rule does, as long as it holds only ASCII, the two-byte
// characters U+00A0..U+00FF (Latin-1's upper half, the same bytes in Windows-1252) and the
// punctuation of German text („“‚‘’–—…•) and €: LF is written as CR LF
// unless a CR stands before it, every other character as its byte. Stops before the first character
// of anything else (or malformed), where fewer than 32 of the n bytes are left, or where fewer
// than 128 bytes of room are left. Reads the two bytes before from, which must be the text's,
// and nothing past from + n; writes nothing past to + room.
lanes::TTaken RunAvx2(char* to, std::size_t room, const unsigned char* from, std::size_t n);
// The same, but the bytes are only counted, not written, and looked at for a 0 or a 255; their
// lines are not counted (lineFeeds and lineEnd stay 0).
lanes::TTaken MeasureAvx2(const unsigned char* from, std::size_t n);
// The same two in AVX-512, 64 bytes at a time: they stop where fewer than 64 bytes are left.
lanes::TTaken RunAvx512(char* to, std::size_t room, const unsigned char* from, std::size_t n);
lanes::TTaken MeasureAvx512(const unsigned char* from, std::size_t n);
// RunAvx2 and RunAvx512 for a text that was read before and held only characters that the
// lanes take: they do not look for others, and never stop for one. On any other text they still
// read and write only where the others do, but what they write is not its reading.
lanes::TTaken RunCheckedAvx2(char* to, std::size_t room, const unsigned char* from, std::size_t n);
lanes::TTaken RunCheckedAvx512(char* to, std::size_t room, const unsigned char* from,
                               std::size_t n);

// Windows-1252 to the UTF-8 of the plain text as a file gets it (CR LF as LF, every other byte
// as its character), until fewer than 16 bytes are left. Reads nothing past from + n; writes
// up to 32 bytes past to + written.
struct TPlainRun {
    std::size_t read;
    std::size_t written;
};
TPlainRun PlainUtf8Avx2(char* to, const unsigned char* from, std::size_t n);

}  // namespace tarnwort::utf8text::x86
