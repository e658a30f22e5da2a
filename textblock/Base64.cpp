#include "textblock/Base64.h"

#include "textblock/detail/Base64Wasm.h"
#include "textblock/detail/Base64X86.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace textblock::base64 {

namespace {

// Two characters for every 12 bits.
const std::array<std::uint16_t, 4096> kPairs = [] {
    std::array<std::uint16_t, 4096> pairs{};
    for (std::size_t v = 0; v < 4096; ++v) {
        const auto first = static_cast<unsigned char>(kAlphabet[v >> 6]);
        const auto second = static_cast<unsigned char>(kAlphabet[v & 63]);
        pairs[v] = static_cast<std::uint16_t>(first | (second << 8));  // in memory order
    }
    return pairs;
}();

void putPair(char* to, std::uint32_t twelveBits) {
    const std::uint16_t pair = kPairs[twelveBits];
    to[0] = static_cast<char>(pair & 0xFF);
    to[1] = static_cast<char>(pair >> 8);
}

}  // namespace

void append(std::string& out, std::string_view bytes) {
    const std::size_t start = out.size();
    out.resize(start + encodedLength(bytes.size()));
    encodeTo(out.data() + start, bytes);
}

namespace {

char* encodeByTables(char* to, const unsigned char* from, std::size_t n, std::size_t i) {
    if constexpr (std::endian::native == std::endian::little) {
        // Six bytes to eight characters at a time, read as a word of eight (the first in the
        // top byte) and written as one.
        for (; i + 8 <= n; i += 6) {
            std::uint64_t word;
            std::memcpy(&word, from + i, 8);
            word = __builtin_bswap64(word);
            const std::uint64_t chars = std::uint64_t(kPairs[(word >> 52) & 0xFFF]) |
                                        std::uint64_t(kPairs[(word >> 40) & 0xFFF]) << 16 |
                                        std::uint64_t(kPairs[(word >> 28) & 0xFFF]) << 32 |
                                        std::uint64_t(kPairs[(word >> 16) & 0xFFF]) << 48;
            std::memcpy(to, &chars, 8);
            to += 8;
        }
    }
    for (; i + 3 <= n; i += 3) {
        const std::uint32_t v =
            (std::uint32_t(from[i]) << 16) | (std::uint32_t(from[i + 1]) << 8) | from[i + 2];
        putPair(to, v >> 12);
        putPair(to + 2, v & 0xFFF);
        to += 4;
    }
    if (i < n) {
        const bool two = i + 1 < n;
        const std::uint32_t v =
            (std::uint32_t(from[i]) << 16) | (two ? std::uint32_t(from[i + 1]) << 8 : 0);
        *to++ = kAlphabet[v >> 18];
        *to++ = kAlphabet[(v >> 12) & 63];
        *to++ = two ? kAlphabet[(v >> 6) & 63] : '=';
        *to++ = '=';
    }
    return to;
}

TPath fastest(detail::TUse use) {
    static const TPath lines = detail::Choose(detail::TUse::Lines, available);
    static const TPath bytes = detail::Choose(detail::TUse::Bytes, available);
    static const TPath decoding = detail::Choose(detail::TUse::Decoding, available);
    return use == detail::TUse::Lines ? lines : use == detail::TUse::Bytes ? bytes : decoding;
}

}  // namespace

TPath detail::Choose(TUse use, bool (*isAvailable)(TPath)) {
    if (use == TUse::Lines && isAvailable(TPath::Avx512)) {
        return TPath::Avx512;
    }
    return isAvailable(TPath::Avx2)      ? TPath::Avx2
           : isAvailable(TPath::Ssse3)   ? TPath::Ssse3
           : isAvailable(TPath::Simd128) ? TPath::Simd128
                                         : TPath::Tables;
}

TPath detail::Chosen(TUse use) {
    return fastest(use);
}

bool available(TPath path) {
#if defined(__x86_64__)
    switch (path) {
        case TPath::Avx512:
            return x86::HasAvx512() && x86::HasAvx2();
        case TPath::Avx2:
            return x86::HasAvx2();
        case TPath::Ssse3:
            return x86::HasSsse3();
        case TPath::Tables:
        case TPath::Simd128:
            break;
    }
#endif
#if defined(__EMSCRIPTEN__)
    if (path == TPath::Simd128) {
        return wasm::HasSimd128();
    }
#endif
    return path == TPath::Tables;
}

namespace {

// The characters of the n bytes from, by a way that the processor has.
char* encodeWith(TPath path, char* to, const unsigned char* from, std::size_t n) {
    std::size_t i = 0;
#if defined(__x86_64__)
    if (path == TPath::Avx512) {
        i = x86::EncodeAvx512(to, from, n);
        i += x86::EncodeAvx2(to + i / 3 * 4, from + i, n - i);
    } else if (path == TPath::Avx2) {
        i = x86::EncodeAvx2(to, from, n);
    } else if (path == TPath::Ssse3) {
        i = x86::EncodeSsse3(to, from, n);
    }
#elif defined(__EMSCRIPTEN__)
    if (path == TPath::Simd128) {
        i = wasm::EncodeSimd128(to, from, n);
    }
#else
    (void)path;  // the tables are the only way here
#endif
    return encodeByTables(to + i / 3 * 4, from, n, i);
}

}  // namespace

char* encodeToBy(TPath path, char* to, std::string_view bytes) {
    return encodeWith(available(path) ? path : TPath::Tables, to,
                      reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

char* encodeTo(char* to, std::string_view bytes) {
    return encodeToBy(fastest(detail::TUse::Bytes), to, bytes);
}

namespace {

char* encodeLinesWith(TPath path, char* to, const char* bytes, std::size_t lines,
                      std::size_t bytesPerLine, std::string_view lineEnd) {
    const auto* from = reinterpret_cast<const unsigned char*>(bytes);
#if defined(__x86_64__)
    // A line is a few groups of the lanes: all lines in one run, without a call for each.
    if (path == TPath::Avx512 && bytesPerLine % 48 == 0) {
        return x86::EncodeLinesAvx512(to, from, lines, bytesPerLine, lineEnd.data(),
                                      lineEnd.size());
    }
#endif
    for (std::size_t line = 0; line < lines; ++line, from += bytesPerLine) {
        to = encodeWith(path, to, from, bytesPerLine);
        for (const char c : lineEnd) {
            *to++ = c;
        }
    }
    return to;
}

}  // namespace

char* encodeLines(char* to, const char* bytes, std::size_t lines, std::size_t bytesPerLine,
                  std::string_view lineEnd) {
    return encodeLinesWith(fastest(detail::TUse::Lines), to, bytes, lines, bytesPerLine, lineEnd);
}

char* encodeLinesBy(TPath path, char* to, const char* bytes, std::size_t lines,
                    std::size_t bytesPerLine, std::string_view lineEnd) {
    return encodeLinesWith(available(path) ? path : TPath::Tables, to, bytes, lines, bytesPerLine,
                           lineEnd);
}

namespace {

// The same by a way that the processor has.
std::size_t decodeQuadsWith(TPath path, unsigned char* to, const char* from, std::size_t n) {
    // The first quad alone: where it is not Base64 (a short line, a line of mail) no lanes are
    // loaded for nothing.
    if (n < 4 || (valueOf(from[0]) | valueOf(from[1]) | valueOf(from[2]) | valueOf(from[3])) < 0) {
        return 0;
    }
    std::size_t i = 0;
#if defined(__x86_64__)
    // Short lines (quoted, re-wrapped) never reach the lanes.
    if ((path == TPath::Avx2 || path == TPath::Avx512) && n >= 32) {
        i = x86::DecodeAvx2(to, from, n);
    } else if (path == TPath::Ssse3 && n >= 16) {
        i = x86::DecodeSsse3(to, from, n);
    }
#elif defined(__EMSCRIPTEN__)
    if (path == TPath::Simd128 && n >= 16) {
        i = wasm::DecodeSimd128(to, from, n);
    }
#else
    (void)path;
#endif
    for (; i + 4 <= n && decodeQuad(from + i, to + i / 4 * 3); i += 4) {
    }
    return i;
}

}  // namespace

std::size_t decodeQuadsBy(TPath path, unsigned char* to, const char* from, std::size_t n) {
    return decodeQuadsWith(available(path) ? path : TPath::Tables, to, from, n);
}

std::size_t decodeQuads(unsigned char* to, const char* from, std::size_t n) {
    // Called for every line of a block: the way is chosen once.
    return decodeQuadsWith(fastest(detail::TUse::Decoding), to, from, n);
}

std::size_t decodeLines(unsigned char* to, const char* from, std::size_t width,
                        std::string_view lineBreak, std::size_t lines, std::size_t& taken) {
    const TPath path = fastest(detail::TUse::Decoding);
    const std::size_t stride = width + lineBreak.size();
    const std::size_t bytes = width / 4 * 3;
    for (std::size_t line = 0; line < lines; ++line, from += stride, to += bytes) {
        // One or two characters: compared as they are, not by the library's memcmp.
        const bool sameBreak = from[width] == lineBreak[0] &&
                               (lineBreak.size() == 1 || from[width + 1] == lineBreak[1]);
        taken = sameBreak ? decodeQuadsWith(path, to, from, width) : 0;
        if (taken != width) {
            return line;
        }
    }
    taken = 0;
    return lines;
}

bool decodeInPlace(std::string& text) {
    if (text.size() % 4 != 0) {
        return false;
    }
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=') {
        padding = text[text.size() - 2] == '=' ? 2 : 1;
    }
    const std::size_t quads = text.size() / 4;
    auto* bytes = reinterpret_cast<unsigned char*>(text.data());
    std::size_t out = 0;
    // Written behind what is still to be read: 3 bytes out for every 4 characters in.
    if (quads > 1) {
        const std::size_t body = 4 * (quads - 1);
        if (decodeQuads(bytes, text.data(), body) != body) {
            return false;  // a character outside the alphabet, or "=" inside
        }
        out = body / 4 * 3;
    }
    if (quads > 0) {
        // The last quad, its padding read as "A" (zero bits).
        char last[4];
        std::memcpy(last, text.data() + 4 * (quads - 1), 4);
        for (std::size_t k = 4 - padding; k < 4; ++k) {
            last[k] = 'A';
        }
        if (!decodeQuad(last, bytes + out)) {
            return false;
        }
        out += 3;
    }
    if ((padding == 2 && (bytes[out - 2] != 0 || bytes[out - 1] != 0)) ||
        (padding == 1 && bytes[out - 1] != 0)) {
        return false;  // the unused bits of the last character must be zero
    }
    text.resize(out - padding);
    return true;
}

}  // namespace textblock::base64
