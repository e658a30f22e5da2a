// Base64 (RFC 4648, standard alphabet, with padding) at memory speed: in the processor's vector
// lanes where it has them (SSSE3 or AVX2 on x86-64, chosen when the program runs; WebAssembly's
// SIMD lanes in the page's engine for browsers that have them), by tables elsewhere and for
// what the lanes leave. Every way gives the same characters and bytes, and
// refuses the same characters. The blocks carry no secret in their Base64 (the cipher text, or
// sealed bytes), so it need not take the same time for every input as a coder for keys must.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace textblock::base64 {

// The number of characters of bytes bytes, padding included.
inline constexpr std::size_t encodedLength(std::size_t bytes) {
    return (bytes + 2) / 3 * 4;
}
// Writes the characters of the bytes from to on; returns the end.
char* encodeTo(char* to, std::string_view bytes);
// Writes the characters of `lines` whole lines of bytesPerLine bytes each (a multiple of 3),
// each followed by lineEnd, from to on; returns the end. The way is chosen once for them all.
char* encodeLines(char* to, const char* bytes, std::size_t lines, std::size_t bytesPerLine,
                  std::string_view lineEnd);
// Appends the characters of the bytes.
void append(std::string& out, std::string_view bytes);

// Whether a character belongs to the alphabet or is the padding "=".
inline constexpr std::array<bool, 256> kArmorChars = [] {
    std::array<bool, 256> chars{};
    for (int c = 0; c < 256; ++c) {
        chars[c] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                   c == '+' || c == '/' || c == '=';
    }
    return chars;
}();
inline bool isArmorChar(char c) {
    return kArmorChars[static_cast<unsigned char>(c)];
}

inline constexpr char kAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

inline constexpr std::array<std::int8_t, 256> kValues = [] {
    std::array<std::int8_t, 256> values{};
    values.fill(-1);
    for (int i = 0; i < 64; ++i) {
        values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    }
    return values;
}();

// The value 0..63 of a character of the alphabet, else -1.
inline int valueOf(char c) {
    return kValues[static_cast<unsigned char>(c)];
}

// Decodes four characters of the alphabet into three bytes; false, with nothing written, where
// one of them is not of the alphabet ("=" included).
inline bool decodeQuad(const char* c, unsigned char* to) {
    const int a = valueOf(c[0]);
    const int b = valueOf(c[1]);
    const int x = valueOf(c[2]);
    const int y = valueOf(c[3]);
    if ((a | b | x | y) < 0) {
        return false;
    }
    const std::uint32_t v = (std::uint32_t(a) << 18) | (std::uint32_t(b) << 12) |
                            (std::uint32_t(x) << 6) | std::uint32_t(y);
    to[0] = static_cast<unsigned char>(v >> 16);
    to[1] = static_cast<unsigned char>(v >> 8);
    to[2] = static_cast<unsigned char>(v);
    return true;
}

// Decodes the longest run of whole quads of the alphabet ("=" not among it) at the start of the
// n characters from, 3 bytes to for every 4 characters; gives the characters taken. Nothing is
// written past the bytes of the quads taken, so to may be from itself or lie before it.
std::size_t decodeQuads(unsigned char* to, const char* from, std::size_t n);

// Decodes lines of width characters (a multiple of 4), each followed by the same line break (one
// or two characters), as long as each is whole quads of the alphabet and ends in that break, up
// to `lines` lines; gives the lines decoded, whose bytes stand at to, 3 for every 4 characters.
// For the line after them, taken is the characters decoded at its start where its break is the
// same (and 0 where not); its bytes follow. Nothing is written past those bytes, so to may be
// from itself or lie before it.
std::size_t decodeLines(unsigned char* to, const char* from, std::size_t width,
                        std::string_view lineBreak, std::size_t lines, std::size_t& taken);

// Decodes text (a multiple of four characters, "=" only as the padding at the end, unused bits
// zero) into its own storage, which then holds the bytes; false for anything else.
bool decodeInPlace(std::string& text);

// The ways to encode and decode; the functions above take the fastest that the processor has.
// Simd128 is WebAssembly's, in the page's engine for browsers that have the lanes. Avx512
// encodes in AVX-512 and decodes as Avx2 does.
enum class TPath { Tables, Ssse3, Avx2, Simd128, Avx512 };
bool available(TPath path);
char* encodeToBy(TPath path, char* to, std::string_view bytes);
char* encodeLinesBy(TPath path, char* to, const char* bytes, std::size_t lines,
                    std::size_t bytesPerLine, std::string_view lineEnd);
std::size_t decodeQuadsBy(TPath path, unsigned char* to, const char* from, std::size_t n);

namespace detail {
// The way taken for a use where these ways are available: the fastest that the benchmarks
// measured. A block's lines (nearly every byte of it) in AVX-512 where it is there, in one run
// for all lines; a short run of bytes (a block's last line) in AVX2 where it is there, whose
// lanes it fills (AVX-512's took 0.82 of its time at 16 MiB on AMD's Zen 5); decoding in AVX2.
enum class TUse { Lines, Bytes, Decoding };
TPath Choose(TUse use, bool (*available)(TPath));
TPath Chosen(TUse use);  // on this processor
}  // namespace detail

}  // namespace textblock::base64
