// Base64 in WebAssembly's SIMD lanes (16 characters at a time), for the coder in Base64.cpp,
// which finishes what they leave. The page's two engines link this file built two ways: with
// the lanes for the engine of browsers that have them, and without, where it offers none.
#pragma once

#include <cstddef>

namespace textblock::base64::wasm {

bool HasSimd128();

// As x86's EncodeSsse3 and DecodeSsse3: whole groups of 12 bytes, or of 16 characters of the
// alphabet up to the first group that holds another, reading nothing past from + n.
std::size_t EncodeSimd128(char* to, const unsigned char* from, std::size_t n);
std::size_t DecodeSimd128(unsigned char* to, const char* from, std::size_t n);

}  // namespace textblock::base64::wasm
