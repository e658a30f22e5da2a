// Each group of 32 bytes is classed by compares, beside the same bytes one and two places
// earlier. A continuation byte stands exactly where C2, C3 or E2 stands one place before or E2
// two places before; after C2 it is at least A0, after E2 it is 80 or 82, and the byte after
// that has a character: after 80 in the table of German punctuation, after 82 only AC (€). Each
// character is written at its last byte, and a table of byte shuffles by 8-bit mask packs the
// bytes that are kept. In a group with an LF that needs a CR before it, every byte gets two
// places, the CR's and its own, and the shuffles pack those.
#include "text/detail/Utf8X86.h"

#include "cpu/CpuFeatures.h"

#if defined(__x86_64__)

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

namespace tarnwort::utf8text::x86 {

bool HasAvx2() {
    return cpu::Features().avx2 && cpu::Features().popcnt;
}

namespace {

#define TARNWORT_LANES [[gnu::target("avx2,popcnt")]]
#define TARNWORT_INLINE [[gnu::target("avx2,popcnt"), gnu::always_inline]]

TARNWORT_INLINE inline __m256i load(const void* from) {
    return _mm256_loadu_si256(static_cast<const __m256i*>(from));
}
TARNWORT_INLINE inline __m256i bytes(int b) {
    return _mm256_set1_epi8(static_cast<char>(b));
}
TARNWORT_INLINE inline unsigned maskOf(__m256i marks) {
    return static_cast<unsigned>(_mm256_movemask_epi8(marks));
}
TARNWORT_INLINE inline __m256i is(__m256i v, int b) {
    return _mm256_cmpeq_epi8(v, bytes(b));
}
// A table of 16 bytes in both lanes.
TARNWORT_INLINE inline __m256i table(const std::array<std::uint8_t, 16>& entries) {
    return _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(entries.data())));
}

// What the lanes have written, kept apart from the result, which the stores through `to` might
// touch as far as the compiler knows.
struct TWritten {
    char* to;
    std::size_t written;
    std::size_t lineFeeds;
    std::size_t lineEnd;
    __m256i zeroOr255;  // where only measured: the bytes 0 and 255 among them
};

// Eight places packed to the end of what is written, by their mask (8 bytes are stored).
TARNWORT_INLINE inline void pack(TWritten& out, __m128i places, unsigned kept) {
    const __m128i packing = _mm_cvtsi64_si128(static_cast<long long>(lanes::kPacking[kept]));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out.to + out.written),
                     _mm_shuffle_epi8(places, packing));
    out.written += static_cast<std::size_t>(std::popcount(kept));
}

// The places of a group's bytes that kept marks written, and its LF counted. Within each
// 16-byte lane the low half of the bytes unpacks to one vector of places and the high half
// to the other.
// A group's LF counted, and the bytes written up to the last one's end: `places` marks the
// group's written places in order, `width` of them for each byte. Without a branch, which would
// be taken at random (about every second group holds an LF).
TARNWORT_INLINE inline void countLineFeeds(TWritten& out, std::size_t start, std::uint64_t places,
                                           int width, unsigned lineFeeds) {
    const int last = 31 - std::countl_zero(lineFeeds | 1u);
    const std::uint64_t upTo = (std::uint64_t{2} << (width * last + width - 1)) - 1;
    const std::size_t lineEnd = start + static_cast<std::size_t>(std::popcount(places & upTo));
    const std::size_t any = std::size_t{0} - static_cast<std::size_t>(lineFeeds != 0);
    out.lineEnd = (lineEnd & any) | (out.lineEnd & ~any);
    out.lineFeeds += static_cast<std::size_t>(std::popcount(lineFeeds));
}

template <bool Writing>
TARNWORT_INLINE inline void write(TWritten& out, __m256i values, __m256i needsCr, __m256i kept,
                                  unsigned lineFeeds) {
    if constexpr (!Writing) {
        // Only counted, and looked at for a 0 or a 255; the lines are not counted.
        out.written +=
            static_cast<std::size_t>(std::popcount(maskOf(kept)) + std::popcount(maskOf(needsCr)));
        out.zeroOr255 = _mm256_or_si256(
            out.zeroOr255,
            _mm256_and_si256(kept, _mm256_or_si256(is(values, 0), is(values, 0xFF))));
        return;
    }
    if (maskOf(needsCr) == 0) {
        // No CR to put in: the characters packed as they stand, a quarter of 8 at a time.
        const unsigned keep = maskOf(kept);
        const __m128i low = _mm256_castsi256_si128(values);
        const __m128i high = _mm256_extracti128_si256(values, 1);
        const std::size_t start = out.written;
        pack(out, low, keep & 0xFFu);
        pack(out, _mm_srli_si128(low, 8), (keep >> 8) & 0xFFu);
        pack(out, high, (keep >> 16) & 0xFFu);
        pack(out, _mm_srli_si128(high, 8), keep >> 24);
        countLineFeeds(out, start, keep, 1, lineFeeds);
        return;
    }
    const __m256i carriageReturns = _mm256_and_si256(needsCr, bytes('\r'));
    const __m256i low = _mm256_unpacklo_epi8(carriageReturns, values);
    const __m256i high = _mm256_unpackhi_epi8(carriageReturns, values);
    const unsigned lowKept = maskOf(_mm256_unpacklo_epi8(needsCr, kept));
    const unsigned highKept = maskOf(_mm256_unpackhi_epi8(needsCr, kept));
    const std::size_t start = out.written;
    const __m128i first = _mm256_castsi256_si128(low);
    const __m128i second = _mm256_castsi256_si128(high);
    const __m128i third = _mm256_extracti128_si256(low, 1);
    const __m128i fourth = _mm256_extracti128_si256(high, 1);
    pack(out, first, lowKept & 0xFFu);
    pack(out, _mm_srli_si128(first, 8), (lowKept >> 8) & 0xFFu);
    pack(out, second, highKept & 0xFFu);
    pack(out, _mm_srli_si128(second, 8), (highKept >> 8) & 0xFFu);
    pack(out, third, (lowKept >> 16) & 0xFFu);
    pack(out, _mm_srli_si128(third, 8), lowKept >> 24);
    pack(out, fourth, (highKept >> 16) & 0xFFu);
    pack(out, _mm_srli_si128(fourth, 8), highKept >> 24);
    const std::uint64_t places = (lowKept & 0xFFFFu) | (std::uint64_t{highKept & 0xFFFFu} << 16) |
                                 (std::uint64_t{lowKept >> 16} << 32) |
                                 (std::uint64_t{highKept >> 16} << 48);
    countLineFeeds(out, start, places, 2, lineFeeds);
}

// Looking: for the characters that the lanes leave, where the text may hold them.
template <bool Writing, bool Looking = true>
TARNWORT_INLINE inline lanes::TTaken run(char* to, std::size_t room, const unsigned char* from,
                                         std::size_t n) {
    TWritten out{to, 0, 0, 0, _mm256_setzero_si256()};
    const __m256i bytes1252 = table(lanes::kPunctuation.bytes);
    const __m256i thirds = table(lanes::kPunctuation.thirds);
    std::size_t i = 0;
    while (i + 32 <= n && out.written + 128 <= room) {
        const __m256i v = load(from + i);
        const __m256i before = load(from + i - 1);
        const __m256i twoBefore = load(from + i - 2);
        const __m256i ascii = _mm256_cmpgt_epi8(v, bytes(-1));
        // Signed, continuation bytes 0x80..0xBF are -128..-65, and 0xA0..0xBF are -96..-65.
        const __m256i continuing = _mm256_cmpgt_epi8(bytes(-64), v);
        const __m256i afterC2 = is(before, 0xC2);
        const __m256i afterC3 = is(before, 0xC3);
        const __m256i afterE2 = is(before, 0xE2);
        const __m256i thirdAfterE2 = is(twoBefore, 0xE2);
        // The third byte's character: after 82 only AC (€), else (after 80) by the table.
        const __m256i nibbles = _mm256_and_si256(v, bytes(0x0F));
        const __m256i after82 = is(before, 0x82);
        const __m256i punctuation = _mm256_or_si256(
            _mm256_andnot_si256(
                after82,
                _mm256_and_si256(_mm256_shuffle_epi8(bytes1252, nibbles),
                                 _mm256_cmpeq_epi8(_mm256_shuffle_epi8(thirds, nibbles), v))),
            _mm256_and_si256(_mm256_and_si256(after82, is(v, 0xAC)), bytes(0x80)));
        const __m256i needed = _mm256_or_si256(_mm256_or_si256(afterC2, afterC3),
                                               _mm256_or_si256(afterE2, thirdAfterE2));
        const __m256i allowed = _mm256_or_si256(
            _mm256_or_si256(ascii, continuing),
            _mm256_or_si256(_mm256_or_si256(is(v, 0xC2), is(v, 0xC3)), is(v, 0xE2)));
        // C2 80..9F are C1 controls, other middle bytes than 80 and 82 and unmapped third
        // bytes stand for characters that the lanes leave.
        const __m256i refused = _mm256_or_si256(
            _mm256_or_si256(_mm256_xor_si256(needed, continuing),
                            _mm256_andnot_si256(_mm256_cmpgt_epi8(v, bytes(-97)), afterC2)),
            _mm256_or_si256(_mm256_andnot_si256(_mm256_or_si256(is(v, 0x80), is(v, 0x82)), afterE2),
                            _mm256_and_si256(thirdAfterE2, is(punctuation, 0))));
        const unsigned left = ~maskOf(allowed) | maskOf(refused);
        const __m256i lineFeeds = is(v, '\n');
        const __m256i needsCr = _mm256_andnot_si256(is(before, '\r'), lineFeeds);
        const __m256i values = _mm256_or_si256(
            _mm256_andnot_si256(thirdAfterE2,
                                _mm256_add_epi8(v, _mm256_and_si256(afterC3, bytes(0x40)))),
            _mm256_and_si256(thirdAfterE2, punctuation));
        const __m256i kept = _mm256_or_si256(ascii, _mm256_andnot_si256(afterE2, continuing));
        if (Looking && left != 0) {
            // The characters before the first that the lanes leave, which starts at the lead
            // byte of a sequence left open before it (this group's, or the last one's).
            const std::ptrdiff_t stop = lanes::StartOfCharacter(
                from, static_cast<std::ptrdiff_t>(i) + std::countr_zero(left));
            const int count = static_cast<int>(
                std::max<std::ptrdiff_t>(0, stop - static_cast<std::ptrdiff_t>(i)));
            const __m256i outside = _mm256_cmpgt_epi8(
                _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18,
                                 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31),
                bytes(count - 1));
            write<Writing>(
                out, values, _mm256_andnot_si256(outside, needsCr),
                _mm256_andnot_si256(outside, kept),
                maskOf(lineFeeds) & static_cast<unsigned>((std::uint64_t{1} << count) - 1));
            return {static_cast<std::size_t>(stop), out.written, out.lineFeeds, out.lineEnd, true,
                    maskOf(out.zeroOr255) != 0};
        }
        write<Writing>(out, values, needsCr, kept, maskOf(lineFeeds));
        i += 32;
    }
    // A character begun in the last group is left whole.
    const std::size_t read = i == 0 ? 0
                                    : static_cast<std::size_t>(lanes::StartOfCharacter(
                                          from, static_cast<std::ptrdiff_t>(i)));
    const bool zeroOr255 = maskOf(out.zeroOr255) != 0;
    return {read, out.written, out.lineFeeds, out.lineEnd, false, zeroOr255};
}

}  // namespace

TARNWORT_LANES lanes::TTaken RunAvx2(char* to, std::size_t room, const unsigned char* from,
                                     std::size_t n) {
    return run<true>(to, room, from, n);
}

TARNWORT_LANES lanes::TTaken MeasureAvx2(const unsigned char* from, std::size_t n) {
    return run<false>(nullptr, ~std::size_t{0}, from, n);
}

TARNWORT_LANES lanes::TTaken RunCheckedAvx2(char* to, std::size_t room, const unsigned char* from,
                                            std::size_t n) {
    return run<true, false>(to, room, from, n);
}

#undef TARNWORT_LANES
#undef TARNWORT_INLINE

}  // namespace tarnwort::utf8text::x86

#else

namespace tarnwort::utf8text::x86 {

bool HasAvx2() {
    return false;
}

lanes::TTaken RunAvx2(char* /*to*/, std::size_t /*room*/, const unsigned char* /*from*/,
                      std::size_t /*n*/) {
    return {0, 0, 0, 0, false, false};
}

lanes::TTaken MeasureAvx2(const unsigned char* /*from*/, std::size_t /*n*/) {
    return {0, 0, 0, 0, false, false};
}

lanes::TTaken RunCheckedAvx2(char* /*to*/, std::size_t /*room*/, const unsigned char* /*from*/,
                             std::size_t /*n*/) {
    return {0, 0, 0, 0, false, false};
}

}  // namespace tarnwort::utf8text::x86

#endif
