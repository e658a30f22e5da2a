// The lanes hold the bytes of 3-byte groups spread out to four 6-bit values, which one table
// look-up (pshufb) of an offset per range of values turns into characters (in AVX-512, the
// values are taken out by one multishift and looked up in the whole alphabet); decoding looks up
// two bit masks by each character's nibbles, whose overlap marks a character outside the
// alphabet, and then the offset that gives its value.
#include "textblock/detail/Base64X86.h"

#include "cpu/CpuFeatures.h"
#include "textblock/Base64.h"

#if defined(__x86_64__)

#include <immintrin.h>

#include <cstring>

namespace textblock::base64::x86 {

bool HasSsse3() {
    return cpu::Features().ssse3;
}

bool HasAvx2() {
    return cpu::Features().avx2;
}

bool HasAvx512() {
    return cpu::Features().avx512Bytes;
}

namespace {

// The characters of sixteen 6-bit values, one to a byte.
[[gnu::target("ssse3")]] inline __m128i characters128(__m128i values) {
    // 0..25 to 13, 26..51 to 0, 52..61 to 1..10, 62 to 11, 63 to 12: the index of each offset.
    __m128i index = _mm_subs_epu8(values, _mm_set1_epi8(51));
    index = _mm_or_si128(
        index, _mm_and_si128(_mm_cmpgt_epi8(_mm_set1_epi8(26), values), _mm_set1_epi8(13)));
    const __m128i offsets =
        _mm_setr_epi8('a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                      '0' - 52, '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0);
    return _mm_add_epi8(values, _mm_shuffle_epi8(offsets, index));
}

// Each 32-bit lane holding bytes b1 b0 b2 b1 (in memory order) to its four 6-bit values.
[[gnu::target("ssse3")]] inline __m128i values128(__m128i spread) {
    const __m128i a = _mm_mulhi_epu16(_mm_and_si128(spread, _mm_set1_epi32(0x0FC0FC00)),
                                      _mm_set1_epi32(0x04000040));
    const __m128i b = _mm_mullo_epi16(_mm_and_si128(spread, _mm_set1_epi32(0x003F03F0)),
                                      _mm_set1_epi32(0x01000010));
    return _mm_or_si128(a, b);
}

[[gnu::target("avx2")]] inline __m256i characters256(__m256i values) {
    __m256i index = _mm256_subs_epu8(values, _mm256_set1_epi8(51));
    index = _mm256_or_si256(index, _mm256_and_si256(_mm256_cmpgt_epi8(_mm256_set1_epi8(26), values),
                                                    _mm256_set1_epi8(13)));
    const __m256i offsets =
        _mm256_setr_epi8('a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                         '0' - 52, '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0,
                         'a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                         '0' - 52, '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0);
    return _mm256_add_epi8(values, _mm256_shuffle_epi8(offsets, index));
}

[[gnu::target("avx2")]] inline __m256i values256(__m256i spread) {
    const __m256i a = _mm256_mulhi_epu16(_mm256_and_si256(spread, _mm256_set1_epi32(0x0FC0FC00)),
                                         _mm256_set1_epi32(0x04000040));
    const __m256i b = _mm256_mullo_epi16(_mm256_and_si256(spread, _mm256_set1_epi32(0x003F03F0)),
                                         _mm256_set1_epi32(0x01000010));
    return _mm256_or_si256(a, b);
}

// Sixteen characters to their values, and whether all of them are of the alphabet.
[[gnu::target("ssse3")]] inline bool values128Of(__m128i chars, __m128i& values) {
    const __m128i nibbleMask = _mm_set1_epi8(0x0F);
    const __m128i high = _mm_and_si128(_mm_srli_epi32(chars, 4), nibbleMask);
    const __m128i low = _mm_and_si128(chars, nibbleMask);
    // A bit for each range of high nibbles that a low nibble is outside the alphabet in.
    const __m128i byLow = _mm_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
                                        0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A);
    const __m128i byHigh = _mm_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10,
                                         0x10, 0x10, 0x10, 0x10, 0x10, 0x10);
    const __m128i outside =
        _mm_and_si128(_mm_shuffle_epi8(byLow, low), _mm_shuffle_epi8(byHigh, high));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(outside, _mm_setzero_si128())) != 0xFFFF) {
        return false;
    }
    // The offset by high nibble; "/" shares its nibble with "+" and takes the one before.
    const __m128i offsets = _mm_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m128i slash = _mm_cmpeq_epi8(chars, _mm_set1_epi8('/'));
    values = _mm_add_epi8(chars, _mm_shuffle_epi8(offsets, _mm_add_epi8(high, slash)));
    return true;
}

[[gnu::target("avx2")]] inline bool values256Of(__m256i chars, __m256i& values) {
    const __m256i nibbleMask = _mm256_set1_epi8(0x0F);
    const __m256i high = _mm256_and_si256(_mm256_srli_epi32(chars, 4), nibbleMask);
    const __m256i low = _mm256_and_si256(chars, nibbleMask);
    const __m256i byLow =
        _mm256_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1A,
                         0x1B, 0x1B, 0x1B, 0x1A, 0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
                         0x11, 0x11, 0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A);
    const __m256i byHigh =
        _mm256_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10,
                         0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08,
                         0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10);
    const __m256i outside =
        _mm256_and_si256(_mm256_shuffle_epi8(byLow, low), _mm256_shuffle_epi8(byHigh, high));
    if (!_mm256_testz_si256(outside, outside)) {
        return false;
    }
    const __m256i offsets =
        _mm256_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 19, 4,
                         -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i slash = _mm256_cmpeq_epi8(chars, _mm256_set1_epi8('/'));
    values = _mm256_add_epi8(chars, _mm256_shuffle_epi8(offsets, _mm256_add_epi8(high, slash)));
    return true;
}

// Four values a b c d of each 32-bit lane to their 24 bits, the first byte lowest.
[[gnu::target("ssse3")]] inline __m128i packed128(__m128i values) {
    const __m128i pairs = _mm_maddubs_epi16(values, _mm_set1_epi32(0x01400140));
    const __m128i words = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00011000));
    return _mm_shuffle_epi8(words,
                            _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1));
}

[[gnu::target("avx2")]] inline __m256i packed256(__m256i values) {
    const __m256i pairs = _mm256_maddubs_epi16(values, _mm256_set1_epi32(0x01400140));
    const __m256i words = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00011000));
    const __m256i lanes = _mm256_shuffle_epi8(
        words, _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1, 2, 1, 0, 6,
                                5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1));
    // The twelve bytes of each half side by side.
    return _mm256_permutevar8x32_epi32(lanes, _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7));
}

}  // namespace

[[gnu::target("ssse3")]] std::size_t EncodeSsse3(char* to, const unsigned char* from,
                                                 std::size_t n) {
    const __m128i spread = _mm_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10);
    std::size_t i = 0;
    // Sixteen bytes read for the twelve taken; the last twelve are read from four bytes before.
    for (; i + 16 <= n; i += 12, to += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to),
                         characters128(values128(_mm_shuffle_epi8(bytes, spread))));
    }
    if (i + 12 <= n && i >= 4) {
        const __m128i late = _mm_setr_epi8(5, 4, 6, 5, 8, 7, 9, 8, 11, 10, 12, 11, 14, 13, 15, 14);
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i - 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to),
                         characters128(values128(_mm_shuffle_epi8(bytes, late))));
        i += 12;
    }
    return i;
}

[[gnu::target("avx2")]] std::size_t EncodeAvx2(char* to, const unsigned char* from, std::size_t n) {
    // The low half takes bytes 0..11 of its load at 0, the high half bytes 4..15 of its load at
    // 8: 24 bytes read, none past them.
    const __m256i spread = _mm256_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10, 5, 4,
                                            6, 5, 8, 7, 9, 8, 11, 10, 12, 11, 14, 13, 15, 14);
    std::size_t i = 0;
    for (; i + 24 <= n; i += 24, to += 32) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + 8));
        const __m256i bytes = _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to),
                            characters256(values256(_mm256_shuffle_epi8(bytes, spread))));
    }
    return i;
}

#define TARNWORT_VBMI [[gnu::target("avx512f,avx512bw,avx512vbmi")]]

namespace {

// The three tables of the AVX-512 encoder, loaded once for many groups.
struct TEncoder512 {
    // Each 32-bit lane k takes the bytes 3k + 1, 3k, 3k + 2, 3k + 1 of the 48 loaded.
    __m512i spread;
    // From such a lane, the four values begin at its bits 10, 4, 22 and 16.
    __m512i shifts;
    // The look-up takes the low six bits of each value as the place in the alphabet.
    __m512i alphabet;
};

TARNWORT_VBMI inline TEncoder512 encoder512() {
    return {
        _mm512_setr_epi32(0x01020001, 0x04050304, 0x07080607, 0x0A0B090A, 0x0D0E0C0D, 0x10110F10,
                          0x13141213, 0x16171516, 0x191A1819, 0x1C1D1B1C, 0x1F201E1F, 0x22232122,
                          0x25262425, 0x28292728, 0x2B2C2A2B, 0x2E2F2D2E),
        _mm512_set1_epi64(0x3036242A1016040A), _mm512_loadu_si512(kAlphabet)};
}

// 48 bytes to 64 characters; the masked load reads none past the 48. (The permutes and the
// multishift in their masked form: the plain ones leave GCC warning of their own undefined
// operand.)
TARNWORT_VBMI inline void encode48(char* to, const unsigned char* from, const TEncoder512& e) {
    constexpr __mmask64 kLoaded = (__mmask64{1} << 48) - 1;
    constexpr __mmask64 kAll = ~__mmask64{0};
    const __m512i bytes = _mm512_maskz_loadu_epi8(kLoaded, from);
    const __m512i values = _mm512_maskz_multishift_epi64_epi8(
        kAll, e.shifts, _mm512_maskz_permutexvar_epi8(kAll, e.spread, bytes));
    _mm512_storeu_si512(to, _mm512_maskz_permutexvar_epi8(kAll, values, e.alphabet));
}

}  // namespace

TARNWORT_VBMI std::size_t EncodeAvx512(char* to, const unsigned char* from, std::size_t n) {
    const TEncoder512 e = encoder512();
    std::size_t i = 0;
    for (; i + 48 <= n; i += 48, to += 64) {
        encode48(to, from + i, e);
    }
    return i;
}

TARNWORT_VBMI char* EncodeLinesAvx512(char* to, const unsigned char* from, std::size_t lines,
                                      std::size_t bytesPerLine, const char* lineEnd,
                                      std::size_t lineEndSize) {
    const TEncoder512 e = encoder512();
    for (std::size_t line = 0; line < lines; ++line) {
        for (std::size_t i = 0; i < bytesPerLine; i += 48, from += 48, to += 64) {
            encode48(to, from, e);
        }
        for (std::size_t k = 0; k < lineEndSize; ++k) {
            *to++ = lineEnd[k];
        }
    }
    return to;
}

#undef TARNWORT_VBMI

[[gnu::target("ssse3")]] std::size_t DecodeSsse3(unsigned char* to, const char* from,
                                                 std::size_t n) {
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16, to += 12) {
        __m128i values;
        if (!values128Of(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)), values)) {
            break;
        }
        // Exactly twelve bytes: the storage may end there.
        const __m128i bytes = packed128(values);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(to), bytes);
        const int last = _mm_cvtsi128_si32(_mm_srli_si128(bytes, 8));
        std::memcpy(to + 8, &last, 4);
    }
    return i;
}

[[gnu::target("avx2")]] std::size_t DecodeAvx2(unsigned char* to, const char* from, std::size_t n) {
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32, to += 24) {
        __m256i values;
        if (!values256Of(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i)), values)) {
            break;
        }
        const __m256i bytes = packed256(values);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm256_castsi256_si128(bytes));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(to + 16), _mm256_extracti128_si256(bytes, 1));
    }
    return i;
}

}  // namespace textblock::base64::x86

#endif
