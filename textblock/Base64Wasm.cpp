// The lanes do what x86's SSSE3 way does (Base64X86.cpp): 3-byte groups spread out to four
// 6-bit values, turned into characters by a table of offsets per range; characters checked by
// two bit masks looked up by their nibbles, then given their values. WebAssembly has no
// multiply-add of bytes, so the bits are moved by shifts.
#include "textblock/detail/Base64Wasm.h"

#if defined(__wasm_simd128__)

#include <wasm_simd128.h>

#include <cstdint>
#include <cstring>

namespace textblock::base64::wasm {

bool HasSimd128() {
    return true;
}

namespace {

// Each 32-bit lane holding bytes b1 b0 b2 b1 (in memory order) to its four 6-bit values.
inline v128_t valuesOf(v128_t spread) {
    const v128_t low6 = wasm_i16x8_splat(0x003F);
    const v128_t high6 = wasm_i16x8_splat(0x3F00);
    // As 16-bit words: b0 b1 (the first two values), then b1 b2 (the last two).
    const v128_t first = wasm_v128_or(wasm_v128_and(wasm_u16x8_shr(spread, 10), low6),
                                      wasm_v128_and(wasm_i16x8_shl(spread, 4), high6));
    const v128_t second = wasm_v128_or(wasm_v128_and(wasm_u16x8_shr(spread, 6), low6),
                                       wasm_v128_and(wasm_i16x8_shl(spread, 8), high6));
    return wasm_v128_bitselect(first, second, wasm_i32x4_splat(0x0000FFFF));
}

// The characters of sixteen 6-bit values, one to a byte.
inline v128_t charactersOf(v128_t values) {
    // 0..25 to 13, 26..51 to 0, 52..61 to 1..10, 62 to 11, 63 to 12: the index of each offset.
    v128_t index = wasm_u8x16_sub_sat(values, wasm_i8x16_splat(51));
    index = wasm_v128_or(
        index, wasm_v128_and(wasm_i8x16_gt(wasm_i8x16_splat(26), values), wasm_i8x16_splat(13)));
    const v128_t offsets =
        wasm_i8x16_make('a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                        '0' - 52, '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0);
    return wasm_i8x16_add(values, wasm_i8x16_swizzle(offsets, index));
}

// Sixteen characters to their values, and whether all of them are of the alphabet.
inline bool valuesOfCharacters(v128_t chars, v128_t& values) {
    const v128_t high = wasm_u8x16_shr(chars, 4);
    const v128_t low = wasm_v128_and(chars, wasm_i8x16_splat(0x0F));
    // A bit for each range of high nibbles that a low nibble is outside the alphabet in.
    const v128_t byLow = wasm_i8x16_make(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
                                         0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A);
    const v128_t byHigh = wasm_i8x16_make(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10,
                                          0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10);
    const v128_t outside =
        wasm_v128_and(wasm_i8x16_swizzle(byLow, low), wasm_i8x16_swizzle(byHigh, high));
    if (wasm_v128_any_true(outside)) {
        return false;
    }
    // The offset by high nibble; "/" shares its nibble with "+" and takes the one before.
    const v128_t offsets =
        wasm_i8x16_make(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
    const v128_t slash = wasm_i8x16_eq(chars, wasm_i8x16_splat('/'));
    values = wasm_i8x16_add(chars, wasm_i8x16_swizzle(offsets, wasm_i8x16_add(high, slash)));
    return true;
}

// Four values a b c d of each 32-bit lane to their 24 bits, in the first twelve bytes in order.
inline v128_t packed(v128_t values) {
    const v128_t pairs =
        wasm_v128_or(wasm_i16x8_shl(wasm_v128_and(values, wasm_i16x8_splat(0xFF)), 6),
                     wasm_u16x8_shr(values, 8));
    const v128_t words =
        wasm_v128_or(wasm_i32x4_shl(wasm_v128_and(pairs, wasm_i32x4_splat(0xFFFF)), 12),
                     wasm_u32x4_shr(pairs, 16));
    return wasm_i8x16_swizzle(
        words, wasm_i8x16_make(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1));
}

}  // namespace

std::size_t EncodeSimd128(char* to, const unsigned char* from, std::size_t n) {
    const v128_t spread = wasm_i8x16_make(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10);
    std::size_t i = 0;
    // Sixteen bytes read for the twelve taken; the last twelve are read from four bytes before.
    for (; i + 16 <= n; i += 12, to += 16) {
        const v128_t bytes = wasm_v128_load(from + i);
        wasm_v128_store(to, charactersOf(valuesOf(wasm_i8x16_swizzle(bytes, spread))));
    }
    if (i + 12 <= n && i >= 4) {
        const v128_t late = wasm_i8x16_make(5, 4, 6, 5, 8, 7, 9, 8, 11, 10, 12, 11, 14, 13, 15, 14);
        const v128_t bytes = wasm_v128_load(from + i - 4);
        wasm_v128_store(to, charactersOf(valuesOf(wasm_i8x16_swizzle(bytes, late))));
        i += 12;
    }
    return i;
}

std::size_t DecodeSimd128(unsigned char* to, const char* from, std::size_t n) {
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16, to += 12) {
        v128_t values;
        if (!valuesOfCharacters(wasm_v128_load(from + i), values)) {
            break;
        }
        // Exactly twelve bytes: the storage may end there.
        const v128_t bytes = packed(values);
        wasm_v128_store64_lane(to, bytes, 0);
        const std::uint32_t last = wasm_u32x4_extract_lane(bytes, 2);
        std::memcpy(to + 8, &last, 4);
    }
    return i;
}

}  // namespace textblock::base64::wasm

#else

namespace textblock::base64::wasm {

bool HasSimd128() {
    return false;
}

std::size_t EncodeSimd128(char*, const unsigned char*, std::size_t) {
    return 0;
}

std::size_t DecodeSimd128(unsigned char*, const char*, std::size_t) {
    return 0;
}

}  // namespace textblock::base64::wasm

#endif
