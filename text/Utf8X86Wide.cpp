// The AVX-512 way of the lanes: the classes of Utf8X86.cpp, 64 bytes at a time, as masks of one
// bit for each byte. What the byte before (and two before) was comes from the group loaded again
// one (two) places earlier, as in the AVX2 way: no mask is carried from one group to the next,
// which leaves the general registers free. The kept bytes are packed by their mask in one step. In
// a group with an LF that needs a CR before it, the bytes are spread over two vectors of (CR, byte)
// pairs, and each is packed by the pairs' mask.
#include "text/detail/Utf8X86.h"

#include "cpu/CpuFeatures.h"

#if defined(__x86_64__)

#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cstdint>

namespace tarnwort::utf8text::x86 {

bool HasAvx512() {
    return cpu::Features().avx512Bytes && cpu::Features().bmi2 && cpu::Features().popcnt;
}

namespace {

#define TARNWORT_WIDE [[gnu::target("avx512f,avx512bw,avx512vbmi,avx512vbmi2,bmi2,popcnt")]]
#define TARNWORT_WIDE_INLINE \
    [[gnu::target("avx512f,avx512bw,avx512vbmi,avx512vbmi2,bmi2,popcnt"), gnu::always_inline]]

using TMask = std::uint64_t;

TARNWORT_WIDE_INLINE inline __m512i bytes(int b) {
    return _mm512_set1_epi8(static_cast<char>(b));
}
TARNWORT_WIDE_INLINE inline TMask is(__m512i v, int b) {
    return _mm512_cmpeq_epi8_mask(v, bytes(b));
}
// A table of 16 bytes in each of the four lanes.
TARNWORT_WIDE_INLINE inline __m512i table(const std::array<std::uint8_t, 16>& entries) {
    // (The masked broadcast: the plain one leaves GCC warning of its own undefined operand.)
    return _mm512_maskz_broadcast_i32x4(
        0xFFFF, _mm_loadu_si128(reinterpret_cast<const __m128i*>(entries.data())));
}

// What the lanes have written and counted.
struct TWritten {
    std::size_t written;
    std::size_t lineFeeds;
    std::size_t lineEnd;
    TMask zeroOr255;
};

// The pairs (CR, byte) of the bytes 0..31 of a vector (low) and 32..63 (high), in order.
constexpr std::array<std::uint8_t, 64> kPairs = [] {
    std::array<std::uint8_t, 64> places{};
    for (unsigned k = 0; k < 64; ++k) {
        places[k] = static_cast<std::uint8_t>(k % 2 == 0 ? 64 : k / 2);  // 64: the CR vector's
    }
    return places;
}();
constexpr TMask kEvenBits = 0x5555555555555555u;

// zeroOr255 marks the bytes that are written as 0 or 255: a NUL, and the last byte of ÿ.
template <bool Writing>
TARNWORT_WIDE_INLINE inline void write(char* to, TWritten& out, __m512i values, TMask needsCr,
                                       TMask kept, TMask lineFeeds, TMask zeroOr255) {
    if constexpr (!Writing) {
        // Only counted, and looked at for a 0 or a 255; the lines are not counted.
        out.written += static_cast<std::size_t>(std::popcount(kept) + std::popcount(needsCr));
        out.zeroOr255 |= zeroOr255 & kept;
        return;
    }
    // The written bytes up to the last LF's end, and its LF counted, without a branch (about
    // every second group holds an LF).
    const int last = 63 - std::countl_zero(lineFeeds | 1u);
    const TMask upTo = ~TMask{0} >> (63 - last);
    const std::size_t lineEnd =
        out.written +
        static_cast<std::size_t>(std::popcount(kept & upTo) + std::popcount(needsCr & upTo));
    const std::size_t any = std::size_t{0} - static_cast<std::size_t>(lineFeeds != 0);
    out.lineEnd = (lineEnd & any) | (out.lineEnd & ~any);
    out.lineFeeds += static_cast<std::size_t>(std::popcount(lineFeeds));
    if (needsCr == 0) {
        _mm512_storeu_si512(to + out.written, _mm512_maskz_compress_epi8(kept, values));
        out.written += static_cast<std::size_t>(std::popcount(kept));
        return;
    }
    const __m512i pairs = _mm512_loadu_si512(kPairs.data());
    const __m512i carriageReturns = bytes('\r');
    const __m512i low = _mm512_permutex2var_epi8(values, pairs, carriageReturns);
    const __m512i high = _mm512_permutex2var_epi8(
        values, _mm512_add_epi8(pairs, _mm512_maskz_mov_epi8(~kEvenBits, bytes(32))),
        carriageReturns);
    const TMask lowKept = _pdep_u64(needsCr, kEvenBits) | _pdep_u64(kept, ~kEvenBits);
    const TMask highKept = _pdep_u64(needsCr >> 32, kEvenBits) | _pdep_u64(kept >> 32, ~kEvenBits);
    _mm512_storeu_si512(to + out.written, _mm512_maskz_compress_epi8(lowKept, low));
    out.written += static_cast<std::size_t>(std::popcount(lowKept));
    _mm512_storeu_si512(to + out.written, _mm512_maskz_compress_epi8(highKept, high));
    out.written += static_cast<std::size_t>(std::popcount(highKept));
}

// Looking: for the characters that the lanes leave, where the text may hold them.
template <bool Writing, bool Looking = true>
TARNWORT_WIDE_INLINE inline lanes::TTaken run(char* to, std::size_t room, const unsigned char* from,
                                              std::size_t n) {
    TWritten out{0, 0, 0, 0};
    const __m512i bytes1252 = table(lanes::kPunctuation.bytes);
    const __m512i thirds = table(lanes::kPunctuation.thirds);
    std::size_t i = 0;
    while (i + 64 <= n && out.written + 128 <= room) {
        const __m512i v = _mm512_loadu_si512(from + i);
        // The bytes one and two places before, loaded again from there.
        const __m512i before = _mm512_loadu_si512(from + i - 1);
        const __m512i twoBefore = _mm512_loadu_si512(from + i - 2);
        const TMask ascii = ~_mm512_movepi8_mask(v);
        // Signed, continuation bytes 0x80..0xBF are -128..-65.
        const TMask continuing = _mm512_cmplt_epi8_mask(v, bytes(-64));
        const TMask afterC2 = is(before, 0xC2);
        const TMask afterC3 = is(before, 0xC3);
        const TMask afterE2 = is(before, 0xE2);
        const TMask thirdAfterE2 = is(twoBefore, 0xE2);
        const TMask after82 = is(before, 0x82);
        const TMask afterCr = is(before, '\r');
        // The third byte's character: after 82 only AC (€), else (after 80) by the table.
        const __m512i nibbles = _mm512_and_si512(v, bytes(0x0F));
        const TMask inTable =
            _mm512_cmpeq_epi8_mask(_mm512_shuffle_epi8(thirds, nibbles), v) & ~after82;
        const TMask euro = after82 & is(v, 0xAC);
        const TMask needed = afterC2 | afterC3 | afterE2 | thirdAfterE2;
        const TMask allowed = ascii | continuing | is(v, 0xC2) | is(v, 0xC3) | is(v, 0xE2);
        // C2 80..9F are C1 controls, other middle bytes than 80 and 82 and unmapped third
        // bytes stand for characters that the lanes leave.
        const TMask refused =
            (needed ^ continuing) | (afterC2 & ~_mm512_cmpge_epu8_mask(v, bytes(0xA0))) |
            (afterE2 & ~(is(v, 0x80) | is(v, 0x82))) | (thirdAfterE2 & ~(inTable | euro));
        const TMask left = ~allowed | refused;
        const TMask lineFeeds = is(v, '\n');
        const TMask needsCr = lineFeeds & ~afterCr;
        __m512i values = _mm512_mask_add_epi8(v, afterC3, v, bytes(0x40));
        values = _mm512_mask_mov_epi8(values, thirdAfterE2 & ~after82,
                                      _mm512_shuffle_epi8(bytes1252, nibbles));
        values = _mm512_mask_mov_epi8(values, thirdAfterE2 & after82, bytes(0x80));
        const TMask kept = ascii | (continuing & ~afterE2);
        const TMask zeroOr255 = Writing ? 0 : is(v, 0) | (afterC3 & is(v, 0xBF));
        if (Looking && left != 0) {
            // The characters before the first that the lanes leave, which starts at the lead
            // byte of a sequence left open before it (this group's, or the last one's).
            const std::ptrdiff_t stop = lanes::StartOfCharacter(
                from, static_cast<std::ptrdiff_t>(i) + std::countr_zero(left));
            const auto count = static_cast<unsigned>(
                std::max<std::ptrdiff_t>(0, stop - static_cast<std::ptrdiff_t>(i)));
            const TMask inside = (TMask{1} << count) - 1;  // count < 64
            write<Writing>(to, out, values, needsCr & inside, kept & inside, lineFeeds & inside,
                           zeroOr255);
            return {static_cast<std::size_t>(stop),
                    out.written,
                    out.lineFeeds,
                    out.lineEnd,
                    true,
                    out.zeroOr255 != 0};
        }
        write<Writing>(to, out, values, needsCr, kept, lineFeeds, zeroOr255);
        i += 64;
    }
    // A character begun in the last group is left whole.
    const std::size_t read = i == 0 ? 0
                                    : static_cast<std::size_t>(lanes::StartOfCharacter(
                                          from, static_cast<std::ptrdiff_t>(i)));
    return {read, out.written, out.lineFeeds, out.lineEnd, false, out.zeroOr255 != 0};
}

}  // namespace

TARNWORT_WIDE lanes::TTaken RunAvx512(char* to, std::size_t room, const unsigned char* from,
                                      std::size_t n) {
    return run<true>(to, room, from, n);
}

TARNWORT_WIDE lanes::TTaken MeasureAvx512(const unsigned char* from, std::size_t n) {
    return run<false>(nullptr, ~std::size_t{0}, from, n);
}

TARNWORT_WIDE lanes::TTaken RunCheckedAvx512(char* to, std::size_t room, const unsigned char* from,
                                             std::size_t n) {
    return run<true, false>(to, room, from, n);
}

#undef TARNWORT_WIDE
#undef TARNWORT_WIDE_INLINE

}  // namespace tarnwort::utf8text::x86

#else

namespace tarnwort::utf8text::x86 {

bool HasAvx512() {
    return false;
}

lanes::TTaken RunAvx512(char* /*to*/, std::size_t /*room*/, const unsigned char* /*from*/,
                        std::size_t /*n*/) {
    return {0, 0, 0, 0, false, false};
}

lanes::TTaken MeasureAvx512(const unsigned char* /*from*/, std::size_t /*n*/) {
    return {0, 0, 0, 0, false, false};
}

lanes::TTaken RunCheckedAvx512(char* /*to*/, std::size_t /*room*/, const unsigned char* /*from*/,
                               std::size_t /*n*/) {
    return {0, 0, 0, 0, false, false};
}

}  // namespace tarnwort::utf8text::x86

#endif
