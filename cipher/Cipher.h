// Tarnwort's cipher: a key-dependent rotation of the text into two runs and a per-byte shift
// that wraps by 254. Pure functions on bytes; nothing here knows of windows or fields.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cipher {

struct TKeyParams {
    std::int64_t KeySum;
    std::int32_t ShiftModulus;
    std::int32_t RotationDivisor;
};

TKeyParams DeriveKeyParams(std::string_view key);
std::int32_t RotationCount(std::int32_t n, const TKeyParams& params);
std::uint8_t EncryptChar(std::uint8_t p, std::uint8_t k, std::int32_t i, std::int32_t shiftModulus);
std::uint8_t DecryptChar(std::uint8_t c, std::uint8_t k, std::int32_t i, std::int32_t shiftModulus);

// consume(std::uint8_t) is called exactly n times, in output order, each byte as soon as it is
// computed and before the next source position is read. Throws std::invalid_argument for n
// outside 0..source.size() and for an empty key with n >= 1; the source and the key are then
// not read. For whole texts, TextPieces gives the same bytes at memory speed.
template <class Consumer>
void EncryptText(std::string_view source, std::int32_t n, std::string_view key, Consumer&& consume);
template <class Consumer>
void DecryptText(std::string_view source, std::int32_t n, std::string_view key, Consumer&& consume);

std::string Encrypt(std::string_view plainText, std::string_view key);  // n = the text's length
std::string Decrypt(std::string_view cipherText, std::string_view key);

// The output of EncryptText (Encrypting) or DecryptText in pieces: piece(const unsigned char*,
// std::size_t) is called with the n output bytes, in order, a few KiB at a time, so that a
// caller can pass them on while they are still in the cache. Throws std::invalid_argument as
// the text operations do.
template <bool Encrypting, class Piece>
void TextPieces(std::string_view source, std::int32_t n, std::string_view key, Piece&& piece);

// The same for a source that is not held whole: source(first, count, take) hands the source
// positions first..first + count - 1 (0-based) to take(const unsigned char*, std::size_t) in
// order, in pieces of any size. Throws std::invalid_argument for n < 0 and for an empty key
// with n >= 1, before the source is asked for anything.
template <bool Encrypting, class Source, class Piece>
void TextPiecesFrom(std::int32_t n, std::string_view key, Source&& source, Piece&& piece);

// The first of the first n plain positions (0-based) whose byte decryption would not bring back
// under this key: a 0 or a 255 whose shift is at most 254. Every other byte comes back.
std::optional<std::size_t> FirstLossyPosition(std::string_view plainText, std::int32_t n,
                                              std::string_view key);

namespace detail {

// The shift s = k + A - (i mod A) of key index i, 1..277.
inline std::int32_t shiftOf(std::uint8_t k, std::int32_t i, std::int32_t shiftModulus) {
    return k + shiftModulus - i % shiftModulus;
}

inline std::uint8_t encryptWithShift(std::uint8_t p, std::int32_t s) {
    std::int32_t e = p - s;
    e += (e < 1) ? 254 : 0;
    return static_cast<std::uint8_t>(e);  // the low 8 bits, also of a negative value
}

inline std::uint8_t decryptWithShift(std::uint8_t c, std::int32_t s) {
    std::int32_t d = c + s;
    d -= (d > 254) ? 254 : 0;
    return static_cast<std::uint8_t>(d);
}

// The same two transforms in 8-bit lanes, for a shift s taken apart into s mod 256 and a limit
// at which the wrap begins: encryption wraps where p <= min(s, 255), adding 254, which is -2 in
// the low 8 bits; decryption wraps where c >= 255 - s (always for s >= 255), subtracting 254,
// which is +2. Both give exactly the low 8 bits of the values above, and a loop of them runs in
// the machine's widest byte lanes.
inline std::uint8_t encryptByte(std::uint8_t p, std::uint8_t shift, std::uint8_t limit) {
    return static_cast<std::uint8_t>(p - shift - (p <= limit ? 2 : 0));
}

inline std::uint8_t decryptByte(std::uint8_t c, std::uint8_t shift, std::uint8_t limit) {
    return static_cast<std::uint8_t>(c + shift + (c >= limit ? 2 : 0));
}

// The shifts of one key cycle (key indices 1..max(1, L - 1)) in 8-bit form, repeated whole so
// that a run walks long stretches without a wrap of the key index.
class TShiftTable {
  public:
    TShiftTable(std::string_view key, std::int32_t shiftModulus);
    const std::uint8_t* shifts() const { return m_shifts.data(); }  // s mod 256
    const std::uint8_t* encryptLimits() const { return m_encryptLimits.data(); }
    const std::uint8_t* decryptLimits() const { return m_decryptLimits.data(); }
    std::size_t size() const { return m_shifts.size(); }
    std::size_t cycle() const { return m_cycle; }
    // Short cycles are repeated up to at least this many entries.
    static constexpr std::size_t kMinLength = 4096;

  private:
    std::vector<std::uint8_t> m_shifts;
    std::vector<std::uint8_t> m_encryptLimits;  // min(s, 255)
    std::vector<std::uint8_t> m_decryptLimits;  // 255 - s, or 0 for s >= 255
    std::size_t m_cycle;
};

// count bytes of src into dst, table slot first + t for byte t: the inner loop of both
// directions.
template <bool Encrypting>
inline void transformBlock(unsigned char* dst, const unsigned char* src, std::size_t count,
                           const TShiftTable& table, std::size_t first) {
    const std::uint8_t* shifts = table.shifts() + first;
    const std::uint8_t* limits =
        (Encrypting ? table.encryptLimits() : table.decryptLimits()) + first;
    for (std::size_t t = 0; t < count; ++t) {
        dst[t] = Encrypting ? encryptByte(src[t], shifts[t], limits[t])
                            : decryptByte(src[t], shifts[t], limits[t]);
    }
}

// Checks the preconditions of a text operation; throws std::invalid_argument.
void checkTextArguments(std::string_view source, std::int32_t n, std::string_view key);
// Those of a text operation whatever its source: n at least 0, a key for a text.
void checkLengthAndKey(std::int32_t n, std::string_view key);
// The whole text's length as n; throws std::invalid_argument beyond 2^31 - 1 bytes.
std::int32_t narrowLength(std::string_view text);

// The two runs of a text operation over n positions, as run(first source position, count), in
// output order: encryption emits plain positions R+1..n, then 1..R; decryption reads the cipher
// text's last R positions first, which restores the natural order. n is at least 1.
template <bool Encrypting, class Run>
void forEachRun(const TKeyParams& params, std::int32_t n, Run&& run) {
    const auto count = static_cast<std::size_t>(n);
    const auto r = static_cast<std::size_t>(RotationCount(n, params));
    const std::size_t firstRun = Encrypting ? count - r : r;
    run(count - firstRun, firstRun);
    run(std::size_t{0}, count - firstRun);
}

// Hands the next count source bytes of a run, from `from`, to chunk(from, count, table, slot) in
// pieces of at most one table, with the table slot of each piece's first byte; done counts the
// run's bytes so far. Each run starts again at key index 1, so each starts at table slot 0.
template <class Chunk>
void chunksOf(const TShiftTable& table, std::size_t& done, const unsigned char* from,
              std::size_t count, Chunk& chunk) {
    while (count > 0) {
        const std::size_t slot = done % table.size();
        const std::size_t size =
            std::min({count, table.size() - slot, TShiftTable::kMinLength * 2});
        chunk(from, size, table, slot);
        from += size;
        count -= size;
        done += size;
    }
}

// The text operation's whole output under a key's parameters and table written at out, which
// has room for n bytes; n is 1..source.size(). Allocates nothing and throws nothing of its own.
template <bool Encrypting>
void transformInto(unsigned char* out, const TKeyParams& params, const TShiftTable& table,
                   std::string_view source, std::int32_t n) {
    const auto* src = reinterpret_cast<const unsigned char*>(source.data());
    const auto chunk = [&out](const unsigned char* from, std::size_t count, const TShiftTable& t,
                              std::size_t slot) {
        transformBlock<Encrypting>(out, from, count, t, slot);
        out += count;
    };
    forEachRun<Encrypting>(params, n, [&](std::size_t first, std::size_t count) {
        std::size_t done = 0;
        chunksOf(table, done, src + first, count, chunk);
    });
}

// One source position read, transformed and delivered at a time, in output order.
template <bool Encrypting, class Consumer>
void forEachByte(std::string_view source, std::int32_t n, std::string_view key, Consumer& consume) {
    checkTextArguments(source, n, key);
    if (n == 0) {
        return;
    }
    const TKeyParams params = DeriveKeyParams(key);
    const std::int32_t keyCycle = std::max<std::int32_t>(1, std::int32_t(key.size()) - 1);
    forEachRun<Encrypting>(params, n, [&](std::size_t from, std::size_t count) {
        std::int32_t i = 1;  // the key index starts again with each run
        for (std::size_t t = 0; t < count; ++t) {
            const auto byte = static_cast<std::uint8_t>(source[from + t]);
            const auto k = static_cast<std::uint8_t>(key[std::size_t(i - 1)]);
            consume(Encrypting ? EncryptChar(byte, k, i, params.ShiftModulus)
                               : DecryptChar(byte, k, i, params.ShiftModulus));
            i = i + 1 > keyCycle ? 1 : i + 1;
        }
    });
}

}  // namespace detail

template <class Consumer>
void EncryptText(std::string_view source, std::int32_t n, std::string_view key,
                 Consumer&& consume) {
    detail::forEachByte<true>(source, n, key, consume);
}

template <class Consumer>
void DecryptText(std::string_view source, std::int32_t n, std::string_view key,
                 Consumer&& consume) {
    detail::forEachByte<false>(source, n, key, consume);
}

// Each piece is transformed in a buffer that stays in the cache.
template <bool Encrypting, class Source, class Piece>
void TextPiecesFrom(std::int32_t n, std::string_view key, Source&& source, Piece&& piece) {
    detail::checkLengthAndKey(n, key);
    if (n == 0) {
        return;
    }
    const TKeyParams params = DeriveKeyParams(key);
    const detail::TShiftTable table(key, params.ShiftModulus);
    unsigned char out[detail::TShiftTable::kMinLength * 2];
    const auto chunk = [&](const unsigned char* from, std::size_t count,
                           const detail::TShiftTable& t, std::size_t slot) {
        detail::transformBlock<Encrypting>(out, from, count, t, slot);
        piece(out, count);
    };
    detail::forEachRun<Encrypting>(params, n, [&](std::size_t first, std::size_t count) {
        std::size_t done = 0;
        source(first, count, [&](const unsigned char* from, std::size_t size) {
            detail::chunksOf(table, done, from, size, chunk);
        });
    });
}

template <bool Encrypting, class Piece>
void TextPieces(std::string_view source, std::int32_t n, std::string_view key, Piece&& piece) {
    detail::checkTextArguments(source, n, key);
    const auto* src = reinterpret_cast<const unsigned char*>(source.data());
    TextPiecesFrom<Encrypting>(
        n, key,
        [src](std::size_t first, std::size_t count, const auto& take) { take(src + first, count); },
        piece);
}

}  // namespace cipher
