// UTF-8 to 8-bit text in WebAssembly's SIMD lanes (16 bytes at a time), for the reader in
// Utf8Text.cpp: the page's engine for browsers that have the lanes. Built twice, with the lanes
// and without (where HasSimd128 is false and nothing else is called).
#pragma once

#include "text/detail/Utf8Lanes.h"

#include <cstddef>

namespace tarnwort::utf8text::wasm {

bool HasSimd128();

// As x86::RunAvx2 and x86::MeasureAvx2 (Utf8X86.h), 16 bytes at a time: they stop where fewer
// than 16 bytes are left, or (writing) where fewer than 64 bytes of room are left.
lanes::TTaken RunSimd128(char* to, std::size_t room, const unsigned char* from, std::size_t n);
lanes::TTaken MeasureSimd128(const unsigned char* from, std::size_t n);

}  // namespace tarnwort::utf8text::wasm
