// Base64 in the vector lanes of x86-64 (SSSE3: 16 characters at a time, AVX2: 32), for the
// coder in Base64.cpp, which checks that the processor has them and finishes what they leave.
#pragma once

#include <cstddef>

namespace textblock::base64::x86 {

bool HasSsse3();
bool HasAvx2();

// Encode whole groups of 12 (SSSE3) or 24 (AVX2) bytes of from, reading none past from + n;
// give the bytes taken, whose characters stand at to.
std::size_t EncodeSsse3(char* to, const unsigned char* from, std::size_t n);
std::size_t EncodeAvx2(char* to, const unsigned char* from, std::size_t n);

// Decode whole groups of 16 (SSSE3) or 32 (AVX2) characters of the alphabet ("=" not among
// them), up to the first group that holds another; give the characters taken, whose bytes stand
// at to, 3 for every 4, and nothing written past them. to may be from itself or lie before it.
std::size_t DecodeSsse3(unsigned char* to, const char* from, std::size_t n);
std::size_t DecodeAvx2(unsigned char* to, const char* from, std::size_t n);

}  // namespace textblock::base64::x86
