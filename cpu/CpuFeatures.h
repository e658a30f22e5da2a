// What the processor offers the vector paths of Base64, CRC-24 and UTF-8, found out once.
#pragma once

namespace cpu {

struct TFeatures {
    bool ssse3 = false;
    bool popcnt = false;
    bool avx2 = false;
    bool pclmul = false;      // carry-less multiplication on 16 bytes
    bool vpclmulqdq = false;  // and on 32
    bool bmi2 = false;
    // AVX-512 with the byte instructions: compares into masks (BW), permutes (VBMI), packing
    // by mask (VBMI2); only where the system keeps the wide registers.
    bool avx512Bytes = false;
};

// All false where the build is not for x86-64 (the offline page among them).
const TFeatures& Features();

}  // namespace cpu
