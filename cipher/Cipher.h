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
// computed. Throws std::invalid_argument for n outside 0..source.size() and for an empty key
// with n >= 1; the source and the key are then not read.
template <class Consumer>
void EncryptText(std::string_view source, std::int32_t n, std::string_view key, Consumer&& consume);
template <class Consumer>
void DecryptText(std::string_view source, std::int32_t n, std::string_view key, Consumer&& consume);

std::string Encrypt(std::string_view plainText, std::string_view key);  // n = the text's length
std::string Decrypt(std::string_view cipherText, std::string_view key);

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

// The shifts of one key cycle (key indices 1..max(1, L - 1)), repeated whole so that a run
// walks long stretches without a wrap of the key index.
class TShiftTable {
  public:
    TShiftTable(std::string_view key, std::int32_t shiftModulus);
    const std::uint16_t* data() const { return m_shifts.data(); }
    std::size_t size() const { return m_shifts.size(); }
    std::size_t cycle() const { return m_cycle; }

  private:
    std::vector<std::uint16_t> m_shifts;
    std::size_t m_cycle;
};

// Checks the preconditions of a text operation; throws std::invalid_argument.
void checkTextArguments(std::string_view source, std::int32_t n, std::string_view key);

// One run: count bytes from src, the key index starting again at 1.
template <class Transform, class Consumer>
void runPass(const unsigned char* src, std::size_t count, const TShiftTable& table,
             Transform transform, Consumer& consume) {
    const std::uint16_t* shifts = table.data();
    while (count > 0) {
        const std::size_t chunk = std::min(count, table.size());
        for (std::size_t t = 0; t < chunk; ++t) {
            consume(transform(src[t], shifts[t]));
        }
        src += chunk;
        count -= chunk;
    }
}

template <class Transform, class Consumer>
void transformText(std::string_view source, std::int32_t n, std::string_view key, bool encrypt,
                   Transform transform, Consumer& consume) {
    checkTextArguments(source, n, key);
    if (n == 0) {
        return;
    }
    const TKeyParams params = DeriveKeyParams(key);
    const TShiftTable table(key, params.ShiftModulus);
    const auto count = static_cast<std::size_t>(n);
    const auto r = static_cast<std::size_t>(RotationCount(n, params));
    const auto* src = reinterpret_cast<const unsigned char*>(source.data());
    // Encryption emits plain positions R+1..n, then 1..R; decryption reads the cipher text's
    // last R positions first, which restores the natural order.
    const std::size_t firstRun = encrypt ? count - r : r;
    runPass(src + (count - firstRun), firstRun, table, transform, consume);
    runPass(src, count - firstRun, table, transform, consume);
}

}  // namespace detail

template <class Consumer>
void EncryptText(std::string_view source, std::int32_t n, std::string_view key,
                 Consumer&& consume) {
    detail::transformText(
        source, n, key, true,
        [](std::uint8_t p, std::int32_t s) { return detail::encryptWithShift(p, s); }, consume);
}

template <class Consumer>
void DecryptText(std::string_view source, std::int32_t n, std::string_view key,
                 Consumer&& consume) {
    detail::transformText(
        source, n, key, false,
        [](std::uint8_t c, std::int32_t s) { return detail::decryptWithShift(c, s); }, consume);
}

}  // namespace cipher
