// The lanes read as the AVX2 way does (Utf8X86.cpp), 16 bytes at a time: each group classed by
// compares beside the same bytes one and two places earlier, each character written at its last
// byte, the bytes that are kept packed by a table of shuffles by 8-bit mask; in a group with an
// LF that needs a CR, every byte gets two places, the CR's and its own.
#include "text/detail/Utf8Wasm.h"

#if defined(__wasm_simd128__)

#include <wasm_simd128.h>

#include <algorithm>
#include <bit>
#include <cstdint>

namespace tarnwort::utf8text::wasm {

bool HasSimd128() {
    return true;
}

namespace {

inline v128_t load(const void* from) {
    return wasm_v128_load(from);
}
inline v128_t bytes(int b) {
    return wasm_i8x16_splat(static_cast<std::int8_t>(b));
}
inline v128_t is(v128_t v, int b) {
    return wasm_i8x16_eq(v, bytes(b));
}
inline unsigned maskOf(v128_t marks) {
    return wasm_i8x16_bitmask(marks);
}

struct TWritten {
    char* to;
    std::size_t written;
    std::size_t lineFeeds;
    std::size_t lineEnd;
    v128_t zeroOr255;  // where only measured: the bytes 0 and 255 among them
};

// The first eight places packed to the end of what is written, by their mask (8 bytes are
// stored).
inline void pack(TWritten& out, v128_t places, unsigned kept) {
    const v128_t packing = wasm_v128_load64_zero(&lanes::kPacking[kept]);
    wasm_v128_store64_lane(out.to + out.written, wasm_i8x16_swizzle(places, packing), 0);
    out.written += static_cast<std::size_t>(std::popcount(kept));
}

inline v128_t upperHalf(v128_t v) {
    return wasm_i8x16_shuffle(v, v, 8, 9, 10, 11, 12, 13, 14, 15, 8, 9, 10, 11, 12, 13, 14, 15);
}

// A group's LF counted, and the bytes written up to the last one's end: `places` marks the
// group's written places in order, `width` of them for each byte.
inline void countLineFeeds(TWritten& out, std::size_t start, std::uint32_t places, int width,
                           unsigned lineFeeds) {
    if (lineFeeds == 0) {
        return;
    }
    const int last = 31 - std::countl_zero(lineFeeds);
    const std::uint64_t upTo = (std::uint64_t{2} << (width * last + width - 1)) - 1;
    out.lineEnd = start + static_cast<std::size_t>(std::popcount(places & upTo));
    out.lineFeeds += static_cast<std::size_t>(std::popcount(lineFeeds));
}

template <bool Writing>
inline void write(TWritten& out, v128_t values, v128_t needsCr, v128_t kept, unsigned lineFeeds) {
    if constexpr (!Writing) {
        // Only counted, and looked at for a 0 or a 255; the lines are not counted.
        out.written +=
            static_cast<std::size_t>(std::popcount(maskOf(kept)) + std::popcount(maskOf(needsCr)));
        out.zeroOr255 = wasm_v128_or(
            out.zeroOr255, wasm_v128_and(kept, wasm_v128_or(is(values, 0), is(values, 0xFF))));
        return;
    }
    const std::size_t start = out.written;
    if (maskOf(needsCr) == 0) {
        const unsigned keep = maskOf(kept);
        pack(out, values, keep & 0xFFu);
        pack(out, upperHalf(values), keep >> 8);
        countLineFeeds(out, start, keep, 1, lineFeeds);
        return;
    }
    // (CR, byte) for the bytes 0..7, then 8..15.
    const v128_t carriageReturns = wasm_v128_and(needsCr, bytes('\r'));
    const v128_t low = wasm_i8x16_shuffle(carriageReturns, values, 0, 16, 1, 17, 2, 18, 3, 19, 4,
                                          20, 5, 21, 6, 22, 7, 23);
    const v128_t high = wasm_i8x16_shuffle(carriageReturns, values, 8, 24, 9, 25, 10, 26, 11, 27,
                                           12, 28, 13, 29, 14, 30, 15, 31);
    const unsigned lowKept = maskOf(
        wasm_i8x16_shuffle(needsCr, kept, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23));
    const unsigned highKept = maskOf(wasm_i8x16_shuffle(needsCr, kept, 8, 24, 9, 25, 10, 26, 11, 27,
                                                        12, 28, 13, 29, 14, 30, 15, 31));
    pack(out, low, lowKept & 0xFFu);
    pack(out, upperHalf(low), lowKept >> 8);
    pack(out, high, highKept & 0xFFu);
    pack(out, upperHalf(high), highKept >> 8);
    countLineFeeds(out, start, lowKept | (highKept << 16), 2, lineFeeds);
}

template <bool Writing>
inline lanes::TTaken run(char* to, std::size_t room, const unsigned char* from, std::size_t n) {
    TWritten out{to, 0, 0, 0, wasm_i64x2_splat(0)};
    const v128_t bytes1252 = load(lanes::kPunctuation.bytes.data());
    const v128_t thirds = load(lanes::kPunctuation.thirds.data());
    std::size_t i = 0;
    while (i + 16 <= n && out.written + 64 <= room) {
        const v128_t v = load(from + i);
        const v128_t before = load(from + i - 1);
        const v128_t twoBefore = load(from + i - 2);
        const v128_t ascii = wasm_i8x16_gt(v, bytes(-1));
        // Signed, continuation bytes 0x80..0xBF are -128..-65.
        const v128_t continuing = wasm_i8x16_gt(bytes(-64), v);
        const v128_t afterC2 = is(before, 0xC2);
        const v128_t afterC3 = is(before, 0xC3);
        const v128_t afterE2 = is(before, 0xE2);
        const v128_t thirdAfterE2 = is(twoBefore, 0xE2);
        // The third byte's character: after 82 only AC (€), else (after 80) by the table.
        const v128_t nibbles = wasm_v128_and(v, bytes(0x0F));
        const v128_t after82 = is(before, 0x82);
        const v128_t punctuation = wasm_v128_or(
            wasm_v128_andnot(wasm_v128_and(wasm_i8x16_swizzle(bytes1252, nibbles),
                                           wasm_i8x16_eq(wasm_i8x16_swizzle(thirds, nibbles), v)),
                             after82),
            wasm_v128_and(wasm_v128_and(after82, is(v, 0xAC)), bytes(0x80)));
        const v128_t needed =
            wasm_v128_or(wasm_v128_or(afterC2, afterC3), wasm_v128_or(afterE2, thirdAfterE2));
        const v128_t allowed =
            wasm_v128_or(wasm_v128_or(ascii, continuing),
                         wasm_v128_or(wasm_v128_or(is(v, 0xC2), is(v, 0xC3)), is(v, 0xE2)));
        // C2 80..9F are C1 controls, other middle bytes than 80 and 82 and unmapped third
        // bytes stand for characters that the lanes leave.
        const v128_t refused = wasm_v128_or(
            wasm_v128_or(wasm_v128_xor(needed, continuing),
                         wasm_v128_andnot(afterC2, wasm_i8x16_gt(v, bytes(-97)))),
            wasm_v128_or(wasm_v128_andnot(afterE2, wasm_v128_or(is(v, 0x80), is(v, 0x82))),
                         wasm_v128_and(thirdAfterE2, is(punctuation, 0))));
        const unsigned left = (~maskOf(allowed) & 0xFFFFu) | maskOf(refused);
        const v128_t lineFeeds = is(v, '\n');
        const v128_t needsCr = wasm_v128_andnot(lineFeeds, is(before, '\r'));
        const v128_t values = wasm_v128_or(
            wasm_v128_andnot(wasm_i8x16_add(v, wasm_v128_and(afterC3, bytes(0x40))), thirdAfterE2),
            wasm_v128_and(thirdAfterE2, punctuation));
        const v128_t kept = wasm_v128_or(ascii, wasm_v128_andnot(continuing, afterE2));
        if (left != 0) {
            // The characters before the first that the lanes leave, which starts at the lead
            // byte of a sequence left open before it (this group's, or the last one's).
            const std::ptrdiff_t stop = lanes::StartOfCharacter(
                from, static_cast<std::ptrdiff_t>(i) + std::countr_zero(left));
            const int count = static_cast<int>(
                std::max<std::ptrdiff_t>(0, stop - static_cast<std::ptrdiff_t>(i)));
            const v128_t outside =
                wasm_i8x16_gt(wasm_i8x16_make(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                              bytes(count - 1));
            write<Writing>(out, values, wasm_v128_andnot(needsCr, outside),
                           wasm_v128_andnot(kept, outside),
                           maskOf(lineFeeds) & ((1u << count) - 1));
            return {static_cast<std::size_t>(stop),   out.written, out.lineFeeds, out.lineEnd, true,
                    wasm_v128_any_true(out.zeroOr255)};
        }
        write<Writing>(out, values, needsCr, kept, maskOf(lineFeeds));
        i += 16;
    }
    // A character begun in the last group is left whole.
    const std::size_t read = i == 0 ? 0
                                    : static_cast<std::size_t>(lanes::StartOfCharacter(
                                          from, static_cast<std::ptrdiff_t>(i)));
    return {read,        out.written, out.lineFeeds,
            out.lineEnd, false,       wasm_v128_any_true(out.zeroOr255)};
}

}  // namespace

lanes::TTaken RunSimd128(char* to, std::size_t room, const unsigned char* from, std::size_t n) {
    return run<true>(to, room, from, n);
}

lanes::TTaken MeasureSimd128(const unsigned char* from, std::size_t n) {
    return run<false>(nullptr, ~std::size_t{0}, from, n);
}

}  // namespace tarnwort::utf8text::wasm

#else

namespace tarnwort::utf8text::wasm {

bool HasSimd128() {
    return false;
}

lanes::TTaken RunSimd128(char* /*to*/, std::size_t /*room*/, const unsigned char* /*from*/,
                         std::size_t /*n*/) {
    return {0, 0, 0, 0, false, false};
}

lanes::TTaken MeasureSimd128(const unsigned char* /*from*/, std::size_t /*n*/) {
    return {0, 0, 0, 0, false, false};
}

}  // namespace tarnwort::utf8text::wasm

#endif
