#include "textblock/Crc24.h"

#include "cpu/CpuFeatures.h"

#include <array>
#include <cstddef>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace textblock::crc24 {

namespace {

// The CRC-24's polynomial x^24 + ... times x^8, without its top term x^32.
constexpr std::uint32_t kPoly = 0x864CFBu << 8;

// Slicing by eight: table k gives the effect of a byte followed by k zero bytes.
constexpr std::array<std::array<std::uint32_t, 256>, 8> kTables = [] {
    std::array<std::array<std::uint32_t, 256>, 8> tables{};
    for (std::uint32_t b = 0; b < 256; ++b) {
        std::uint32_t r = b << 24;
        for (int bit = 0; bit < 8; ++bit) {
            r = (r & 0x80000000u) != 0 ? (r << 1) ^ kPoly : r << 1;
        }
        tables[0][b] = r;
    }
    for (std::size_t k = 1; k < 8; ++k) {
        for (std::uint32_t b = 0; b < 256; ++b) {
            const std::uint32_t prev = tables[k - 1][b];
            tables[k][b] = (prev << 8) ^ tables[0][prev >> 24];
        }
    }
    return tables;
}();

std::uint32_t bigEndian32(const unsigned char* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
           p[3];
}

std::uint32_t addByTables(std::uint32_t r, const unsigned char* p, std::size_t n) {
    const auto& t = kTables;
    for (; n >= 8; p += 8, n -= 8) {
        const std::uint32_t a = r ^ bigEndian32(p);
        const std::uint32_t b = bigEndian32(p + 4);
        r = t[7][a >> 24] ^ t[6][(a >> 16) & 0xFF] ^ t[5][(a >> 8) & 0xFF] ^ t[4][a & 0xFF] ^
            t[3][b >> 24] ^ t[2][(b >> 16) & 0xFF] ^ t[1][(b >> 8) & 0xFF] ^ t[0][b & 0xFF];
    }
    for (; n > 0; ++p, --n) {
        r = (r << 8) ^ t[0][(r >> 24) ^ *p];
    }
    return r;
}

#if defined(__x86_64__)

// x^n modulo the polynomial (x^32 + kPoly): the factor that moves a term n bits further on.
constexpr std::uint64_t xPowMod(unsigned n) {
    std::uint64_t r = 1;
    for (unsigned i = 0; i < n; ++i) {
        r <<= 1;
        if ((r >> 32) != 0) {
            r ^= (std::uint64_t{1} << 32) | kPoly;
        }
    }
    return r;
}

// The factors for the upper and the lower 64 bits of 128 that move them distance bits on.
struct TFold {
    long long upper;
    long long lower;
};
constexpr TFold foldBy(unsigned distance) {
    return {static_cast<long long>(xPowMod(distance + 64)),
            static_cast<long long>(xPowMod(distance))};
}
constexpr TFold kBy1024 = foldBy(1024);
constexpr TFold kBy512 = foldBy(512);
constexpr TFold kBy128 = foldBy(128);

// 16 bytes in reverse order: bytes in memory order to a polynomial of degree below 128, the
// first byte's top bit as x^127, and back.
[[gnu::target("pclmul,ssse3")]] inline __m128i reversed(__m128i x) {
    return _mm_shuffle_epi8(x, _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0));
}

[[gnu::target("pclmul,ssse3")]] inline __m128i load(const unsigned char* p) {
    return reversed(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// x times x^distance, congruent modulo the polynomial, below degree 96.
[[gnu::target("pclmul,ssse3")]] inline __m128i fold(__m128i x, __m128i factors) {
    return _mm_xor_si128(_mm_clmulepi64_si128(x, factors, 0x11),
                         _mm_clmulepi64_si128(x, factors, 0x00));
}

// x moved on by 16 bytes, and the next 16 bytes added.
[[gnu::target("pclmul,ssse3")]] inline __m128i foldOn(__m128i x, __m128i next) {
    return _mm_xor_si128(fold(x, _mm_set_epi64x(kBy128.upper, kBy128.lower)), next);
}

// The register after x, which stands for all bytes before p, and the n bytes from p: whole
// 16 bytes folded on, then x as bytes again, which give their register from zero, and the rest
// by the tables.
[[gnu::target("pclmul,ssse3")]] std::uint32_t finish(__m128i x, const unsigned char* p,
                                                     std::size_t n) {
    for (; n >= 16; p += 16, n -= 16) {
        x = foldOn(x, load(p));
    }
    unsigned char folded[16];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(folded), reversed(x));
    return addByTables(addByTables(0, folded, sizeof folded), p, n);
}

// Four lanes of 16 bytes folded 64 bytes on at a time, so that the multiplications of one
// round do not wait for each other; the lanes then fold into one, which the tables finish with
// the bytes that are left. The register enters as the first four bytes' own bits.
[[gnu::target("pclmul,ssse3")]] std::uint32_t addByMultiplying(std::uint32_t r,
                                                               const unsigned char* p,
                                                               std::size_t n) {
    if (n < 64) {
        return addByTables(r, p, n);
    }
    const __m128i by512 = _mm_set_epi64x(kBy512.upper, kBy512.lower);
    __m128i x0 = _mm_xor_si128(load(p), _mm_set_epi32(static_cast<int>(r), 0, 0, 0));
    __m128i x1 = load(p + 16);
    __m128i x2 = load(p + 32);
    __m128i x3 = load(p + 48);
    p += 64;
    n -= 64;
    for (; n >= 64; p += 64, n -= 64) {
        x0 = _mm_xor_si128(fold(x0, by512), load(p));
        x1 = _mm_xor_si128(fold(x1, by512), load(p + 16));
        x2 = _mm_xor_si128(fold(x2, by512), load(p + 32));
        x3 = _mm_xor_si128(fold(x3, by512), load(p + 48));
    }
    __m128i x = foldOn(x0, x1);
    x = foldOn(x, x2);
    x = foldOn(x, x3);
    return finish(x, p, n);
}

// 32 bytes as two polynomials of 16 bytes each, as load gives them.
[[gnu::target("avx2")]] inline __m256i load32(const unsigned char* p) {
    const __m256i reverse = _mm256_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0,
                                             15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    return _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), reverse);
}

// The same in 32-byte lanes, two products to an instruction: four lanes fold 128 bytes on at a
// time, and their eight halves then fold into one.
[[gnu::target("vpclmulqdq,pclmul,avx2")]] std::uint32_t addByMultiplyingWide(std::uint32_t r,
                                                                             const unsigned char* p,
                                                                             std::size_t n) {
    if (n < 128) {
        return addByMultiplying(r, p, n);
    }
    const __m256i by1024 =
        _mm256_set_epi64x(kBy1024.upper, kBy1024.lower, kBy1024.upper, kBy1024.lower);
    __m256i y[4];
    for (int k = 0; k < 4; ++k) {
        y[k] = load32(p + 32 * k);
    }
    y[0] = _mm256_xor_si256(y[0], _mm256_set_epi32(0, 0, 0, 0, static_cast<int>(r), 0, 0, 0));
    p += 128;
    n -= 128;
    for (; n >= 128; p += 128, n -= 128) {
        for (int k = 0; k < 4; ++k) {
            const __m256i folded = _mm256_xor_si256(_mm256_clmulepi64_epi128(y[k], by1024, 0x11),
                                                    _mm256_clmulepi64_epi128(y[k], by1024, 0x00));
            y[k] = _mm256_xor_si256(folded, load32(p + 32 * k));
        }
    }
    __m128i x = _mm256_castsi256_si128(y[0]);
    x = foldOn(x, _mm256_extracti128_si256(y[0], 1));
    for (int k = 1; k < 4; ++k) {
        x = foldOn(x, _mm256_castsi256_si128(y[k]));
        x = foldOn(x, _mm256_extracti128_si256(y[k], 1));
    }
    return finish(x, p, n);
}

bool canMultiply() {
    return cpu::Features().pclmul && cpu::Features().ssse3;
}

bool canMultiplyWide() {
    return canMultiply() && cpu::Features().avx2 && cpu::Features().vpclmulqdq;
}

#endif

}  // namespace

bool Available(TPath path) {
#if defined(__x86_64__)
    switch (path) {
        case TPath::CarrylessMultiplyWide:
            return canMultiplyWide();
        case TPath::CarrylessMultiply:
            return canMultiply();
        case TPath::Tables:
            break;
    }
    return true;
#else
    return path == TPath::Tables;
#endif
}

std::uint32_t AddBy(TPath path, std::uint32_t reg, std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
#if defined(__x86_64__)
    if (path == TPath::CarrylessMultiplyWide && canMultiplyWide()) {
        return addByMultiplyingWide(reg, p, bytes.size());
    }
    if (path != TPath::Tables && canMultiply()) {
        return addByMultiplying(reg, p, bytes.size());
    }
#endif
    (void)path;
    return addByTables(reg, p, bytes.size());
}

std::uint32_t Add(std::uint32_t reg, std::string_view bytes) {
    return AddBy(TPath::CarrylessMultiplyWide, reg, bytes);
}

}  // namespace textblock::crc24
