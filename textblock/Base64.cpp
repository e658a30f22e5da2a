#include "textblock/Base64.h"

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

char* encodeTo(char* to, std::string_view bytes) {
    const auto* from = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // Six bytes to eight characters at a time, read as a word of eight (the first in the
        // top byte) and written as one.
        for (; i + 8 <= bytes.size(); i += 6) {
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
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t v =
            (std::uint32_t(from[i]) << 16) | (std::uint32_t(from[i + 1]) << 8) | from[i + 2];
        putPair(to, v >> 12);
        putPair(to + 2, v & 0xFFF);
        to += 4;
    }
    if (i < bytes.size()) {
        const bool two = i + 1 < bytes.size();
        const std::uint32_t v =
            (std::uint32_t(from[i]) << 16) | (two ? std::uint32_t(from[i + 1]) << 8 : 0);
        *to++ = kAlphabet[v >> 18];
        *to++ = kAlphabet[(v >> 12) & 63];
        *to++ = two ? kAlphabet[(v >> 6) & 63] : '=';
        *to++ = '=';
    }
    return to;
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
    for (std::size_t q = 0; q + 1 < quads; ++q, out += 3) {
        if (!decodeQuad(text.data() + 4 * q, bytes + out)) {
            return false;  // a character outside the alphabet, or "=" inside
        }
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
