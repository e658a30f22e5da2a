// Windows-1252 to UTF-8 in the vector lanes of x86-64, for the plain text as a file gets it: 16
// bytes at a time, each widened to 16 bits and given its two bytes of UTF-8 where it is of the
// upper half (A0..FF: C2 or C3, then 80 | its low six bits), and the bytes kept packed by a table
// of shuffles for each half's mask of such bytes. ASCII without a CR goes 32 bytes at a time; a
// CR (CR LF is LF) and the bytes 80..9F of the punctuation (€ „ “ – …) are taken one at a time
// between the groups.
#include "text/detail/Utf8X86.h"

#if defined(__x86_64__)

#include "text/Cp1252.h"

#include <immintrin.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace tarnwort::utf8text::x86 {

namespace {

// For each mask of the eight bytes of a half that take two bytes: the shuffle that keeps each
// 16-bit lane's low byte, and its high byte where the mask has the lane.
constexpr std::array<std::array<std::int8_t, 16>, 256> kKeep = [] {
    std::array<std::array<std::int8_t, 16>, 256> table{};
    for (int mask = 0; mask < 256; ++mask) {
        int at = 0;
        for (int lane = 0; lane < 8; ++lane) {
            table[mask][at++] = static_cast<std::int8_t>(2 * lane);
            if ((mask >> lane & 1) != 0) {
                table[mask][at++] = static_cast<std::int8_t>(2 * lane + 1);
            }
        }
        for (; at < 16; ++at) {
            table[mask][at] = -1;
        }
    }
    return table;
}();

// The UTF-8 of the bytes 80..9F, as Windows-1252 gives them their characters.
struct TUtf8OfHigh {
    std::uint8_t length;
    char bytes[3];
};
constexpr std::array<TUtf8OfHigh, 32> kUtf8OfHigh = [] {
    std::array<TUtf8OfHigh, 32> table{};
    for (int b = 0; b < 32; ++b) {
        const char32_t c = cp1252::kHighTable[b];
        if (c < 0x800) {
            table[b] = {
                2, {static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F)), 0}};
        } else {
            table[b] = {
                3,
                {static_cast<char>(0xE0 | c >> 12), static_cast<char>(0x80 | (c >> 6 & 0x3F)),
                 static_cast<char>(0x80 | (c & 0x3F))}};
        }
    }
    return table;
}();

[[gnu::target("avx2")]] inline __m128i keepOf(unsigned mask) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(kKeep[mask].data()));
}

}  // namespace

[[gnu::target("avx2")]] TPlainRun PlainUtf8Avx2(char* to, const unsigned char* from,
                                                std::size_t n) {
    std::size_t i = 0;
    char* out = to;
    const __m256i cr32 = _mm256_set1_epi8('\r');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i firstLatin1 = _mm_set1_epi8(static_cast<char>(0xA0));
    bool ascii = true;  // the last group held only ASCII: try 32 bytes at once
    while (i + 16 <= n) {
        if (ascii && i + 32 <= n) {
            const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i));
            if (_mm256_movemask_epi8(_mm256_or_si256(bytes, _mm256_cmpeq_epi8(bytes, cr32))) == 0) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), bytes);
                i += 32;
                out += 32;
                continue;
            }
        }
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        // A CR (its LF may follow) and 80..9F (three bytes, or two of another page) are taken
        // one at a time below.
        const auto stops = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpgt_epi8(firstLatin1, bytes))));
        const unsigned taken = stops == 0 ? 16 : static_cast<unsigned>(std::countr_zero(stops));
        const unsigned upper =
            static_cast<unsigned>(_mm_movemask_epi8(bytes)) & ((1u << taken) - 1);
        ascii = upper == 0;
        if (upper == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
            out += taken;
        } else {
            const __m256i wide = _mm256_cvtepu8_epi16(bytes);
            const __m256i lead =
                _mm256_or_si256(_mm256_srli_epi16(wide, 6), _mm256_set1_epi16(0xC0));
            const __m256i next =
                _mm256_slli_epi16(_mm256_or_si256(_mm256_and_si256(wide, _mm256_set1_epi16(0x3F)),
                                                  _mm256_set1_epi16(0x80)),
                                  8);
            const __m256i two = _mm256_or_si256(lead, next);
            const __m256i lanes =
                _mm256_blendv_epi8(wide, two, _mm256_cmpgt_epi16(wide, _mm256_set1_epi16(0x7F)));
            const unsigned low = upper & 0xFF;
            const unsigned high = upper >> 8;
            const __m256i keep =
                _mm256_inserti128_si256(_mm256_castsi128_si256(keepOf(low)), keepOf(high), 1);
            const __m256i packed = _mm256_shuffle_epi8(lanes, keep);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(packed));
            // The bytes of the first half that were taken, or all eight and those of the second.
            if (taken <= 8) {
                out += taken + static_cast<unsigned>(std::popcount(low));
            } else {
                out += 8 + static_cast<unsigned>(std::popcount(low));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                                 _mm256_extracti128_si256(packed, 1));
                out += (taken - 8) + static_cast<unsigned>(std::popcount(high));
            }
        }
        i += taken;
        if (taken == 16) {
            continue;
        }
        if (from[i] == '\r') {
            const bool lineEnd = i + 1 < n && from[i + 1] == '\n';
            *out++ = lineEnd ? '\n' : '\r';
            i += lineEnd ? 2 : 1;
        } else {
            const TUtf8OfHigh& of = kUtf8OfHigh[from[i] - 0x80];
            std::memcpy(out, of.bytes, 3);
            out += of.length;
            ++i;
        }
    }
    return {i, static_cast<std::size_t>(out - to)};
}

}  // namespace tarnwort::utf8text::x86

#else

namespace tarnwort::utf8text::x86 {

TPlainRun PlainUtf8Avx2(char* /*to*/, const unsigned char* /*from*/, std::size_t /*n*/) {
    return {0, 0};
}

}  // namespace tarnwort::utf8text::x86

#endif
