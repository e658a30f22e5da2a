// Eight bytes of text at once in a 64-bit word, for the readers and writers of UTF-8: marks of
// the bytes in question, and copies up to the first of them.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tarnwort::utf8text::words {

inline constexpr std::uint64_t kOnes = 0x0101010101010101ull;
inline constexpr std::uint64_t kHighs = 0x8080808080808080ull;

// Eight bytes at once, in the word that holds them (the first in its lowest byte). Each marks
// (in its byte's high bit) the bytes in question; the lowest mark is exact, as a borrow runs only
// upwards from a byte that is marked rightly.
inline std::uint64_t bytesOf8(const unsigned char* s) {
    std::uint64_t word;
    std::memcpy(&word, s, 8);
    return std::endian::native == std::endian::little ? word : __builtin_bswap64(word);
}
inline std::uint64_t marksOfUpperHalf(std::uint64_t word) {
    return word & kHighs;
}
inline std::uint64_t marksOf(std::uint64_t word, unsigned char b) {
    const std::uint64_t x = word ^ (kOnes * b);
    return (x - kOnes) & ~x & kHighs;
}
inline std::uint64_t marksBelow(std::uint64_t word, unsigned char b) {  // b at most 0x80
    return (word - kOnes * b) & ~word & kHighs;
}
// The number of bytes before the first marked one: 8 where none is.
inline std::size_t unmarked(std::uint64_t marks) {
    return marks == 0 ? 8 : static_cast<std::size_t>(std::countr_zero(marks)) / 8;
}

// Copies the eight bytes at s up to the first that marks(word) marks, eight bytes of room at
// to; gives how many (8 where none is marked).
template <class Marks>
std::size_t copyUnmarked(char* to, const unsigned char* s, Marks marks) {
    const std::uint64_t word = bytesOf8(s);
    std::memcpy(to, s, 8);
    return unmarked(marks(word));
}

}  // namespace tarnwort::utf8text::words
