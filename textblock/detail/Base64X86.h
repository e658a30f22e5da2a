// Base64 in the vector lanes of x86-64 (SSSE3: 16 characters at a time, AVX2: 32, AVX-512: 64
// when encoding), for the coder in Base64.cpp, which checks that the processor has them and
// finishes what they leave.
#pragma once

#include <cstddef>

namespace textblock::base64::x86 {

bool HasSsse3();
bool HasAvx2();
// AVX-512 with the byte permutes and the multishift (VBMI).
bool HasAvx512();

// Encode whole groups of 12 (SSSE3), 24 (AVX2) or 48 (AVX-512) bytes of from, reading none
// past from + n; give the bytes taken, whose characters stand at to.
std::size_t EncodeSsse3(char* to, const unsigned char* from, std::size_t n);
std::size_t EncodeAvx2(char* to, const unsigned char* from, std::size_t n);
std::size_t EncodeAvx512(char* to, const unsigned char* from, std::size_t n);
// Whole lines of bytesPerLine bytes (a multiple of 48) from `from`, each followed by the
// lineEndSize characters of lineEnd; gives the end of what it wrote.
char* EncodeLinesAvx512(char* to, const unsigned char* from, std::size_t lines,
                        std::size_t bytesPerLine, const char* lineEnd, std::size_t lineEndSize);

// Decode whole groups of 16 (SSSE3) or 32 (AVX2) characters of the alphabet ("=" not among
// them), up to the first group that holds another; give the characters taken, whose bytes stand
// at to, 3 for every 4, and nothing written past them. to may be from itself or lie before it.
std::size_t DecodeSsse3(unsigned char* to, const char* from, std::size_t n);
std::size_t DecodeAvx2(unsigned char* to, const char* from, std::size_t n);

}  // namespace textblock::base64::x86
