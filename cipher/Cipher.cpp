// The key parameters, the per-byte transforms and the whole-text wrappers.
#include "cipher/Cipher.h"

#include <limits>
#include <stdexcept>

namespace cipher {

namespace {

// Number of key indices in one cycle: 1..L-1 for L >= 3, else just 1.
std::size_t keyCycle(std::string_view key) {
    return key.size() >= 3 ? key.size() - 1 : 1;
}

std::uint8_t keyByte(std::string_view key, std::size_t index) {
    return static_cast<std::uint8_t>(key[index]);
}

void checkCharArguments(std::int32_t i, std::int32_t shiftModulus) {
    if (i < 1 || shiftModulus < 1) {
        throw std::invalid_argument("key index and shift modulus must be at least 1");
    }
}

}  // namespace

TKeyParams DeriveKeyParams(std::string_view key) {
    std::int64_t sum = 0;
    for (const char c : key) {
        sum += static_cast<unsigned char>(c);
    }
    const auto shiftModulus = static_cast<std::int32_t>(sum % 23);
    const auto rotationDivisor = static_cast<std::int32_t>(sum % 100);
    return {sum, shiftModulus == 0 ? 1 : shiftModulus, rotationDivisor == 0 ? 1 : rotationDivisor};
}

std::int32_t RotationCount(std::int32_t n, const TKeyParams& params) {
    return n / params.RotationDivisor;
}

std::uint8_t EncryptChar(std::uint8_t p, std::uint8_t k, std::int32_t i,
                         std::int32_t shiftModulus) {
    checkCharArguments(i, shiftModulus);
    return detail::encryptWithShift(p, detail::shiftOf(k, i, shiftModulus));
}

std::uint8_t DecryptChar(std::uint8_t c, std::uint8_t k, std::int32_t i,
                         std::int32_t shiftModulus) {
    checkCharArguments(i, shiftModulus);
    return detail::decryptWithShift(c, detail::shiftOf(k, i, shiftModulus));
}

namespace {

#if defined(__cpp_lib_string_resize_and_overwrite)

// The output written straight into a string that is never filled with zeros first: about the
// memory traffic of one copy of the text.
template <bool Encrypting>
std::string wholeText(std::string_view source, std::string_view key) {
    const std::int32_t n = detail::narrowLength(source);
    detail::checkTextArguments(source, n, key);
    std::string out;
    if (n == 0) {
        return out;
    }
    const TKeyParams params = DeriveKeyParams(key);
    const detail::TShiftTable table(key, params.ShiftModulus);
    // The operation is told the room it has, which some libraries make larger than asked for;
    // it fills what was asked for.
    out.resize_and_overwrite(source.size(), [&](char* to, std::size_t /*room*/) {
        detail::transformInto<Encrypting>(reinterpret_cast<unsigned char*>(to), params, table,
                                          source, n);
        return source.size();
    });
    return out;
}

#else

// Appends a piece through the library's copy, which stays fast where the string's end is not
// aligned (after the first run it rarely is); inlined, the compiler copies a piece of known
// greatest size with a string instruction that is several times slower there.
[[gnu::noinline]] void appendPiece(std::string& out, const unsigned char* piece,
                                   std::size_t count) {
    out.append(reinterpret_cast<const char*>(piece), count);
}

// The output assembled from pieces that stay in the cache, appended to a string that is never
// filled with zeros first.
template <bool Encrypting>
std::string wholeText(std::string_view source, std::string_view key) {
    std::string out;
    out.reserve(source.size());
    TextPieces<Encrypting>(
        source, detail::narrowLength(source), key,
        [&out](const unsigned char* piece, std::size_t count) { appendPiece(out, piece, count); });
    return out;
}

#endif

}  // namespace

std::string Encrypt(std::string_view plainText, std::string_view key) {
    return wholeText<true>(plainText, key);
}

std::string Decrypt(std::string_view cipherText, std::string_view key) {
    return wholeText<false>(cipherText, key);
}

std::optional<std::size_t> FirstLossyPosition(std::string_view plainText, std::int32_t n,
                                              std::string_view key) {
    detail::checkTextArguments(plainText, n, key);
    if (n == 0) {
        return std::nullopt;
    }
    const TKeyParams params = DeriveKeyParams(key);
    const auto r = static_cast<std::size_t>(RotationCount(n, params));
    const detail::TShiftTable table(key, params.ShiftModulus);
    const std::string_view text = plainText.substr(0, static_cast<std::size_t>(n));
    // Only the bytes 0 and 255 can be lost; the library's search finds them fast. Each search
    // resumes after its own last hit, so the text is scanned once for each.
    std::size_t nextZero = text.find('\0');
    std::size_t next255 = text.find('\xFF');
    while (nextZero != std::string_view::npos || next255 != std::string_view::npos) {
        const std::size_t j = std::min(nextZero, next255);
        // Plain positions R+1..n form the first run, 1..R the second; each starts at key index 1.
        const std::size_t slot = (j >= r ? j - r : j) % table.cycle();
        if (table.encryptLimits()[slot] <= 254) {  // the shift is at most 254
            return j;
        }
        if (j == nextZero) {
            nextZero = text.find('\0', j + 1);
        } else {
            next255 = text.find('\xFF', j + 1);
        }
    }
    return std::nullopt;
}

namespace detail {

std::int32_t narrowLength(std::string_view text) {
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        throw std::invalid_argument("text longer than 2147483647 bytes");
    }
    return static_cast<std::int32_t>(text.size());
}

TShiftTable::TShiftTable(std::string_view key, std::int32_t shiftModulus) : m_cycle(keyCycle(key)) {
    // The table always holds whole cycles.
    const std::size_t repeats = m_cycle >= kMinLength ? 1 : (kMinLength + m_cycle - 1) / m_cycle;
    const std::size_t size = m_cycle * repeats;
    m_shifts.resize(size);
    m_encryptLimits.resize(size);
    m_decryptLimits.resize(size);
    for (std::size_t slot = 0; slot < m_cycle; ++slot) {
        const std::int32_t s =
            shiftOf(keyByte(key, slot), static_cast<std::int32_t>(slot + 1), shiftModulus);
        m_shifts[slot] = static_cast<std::uint8_t>(s & 0xFF);
        m_encryptLimits[slot] = static_cast<std::uint8_t>(std::min(s, 255));
        m_decryptLimits[slot] = static_cast<std::uint8_t>(s >= 255 ? 0 : 255 - s);
    }
    for (std::size_t t = m_cycle; t < size; ++t) {
        m_shifts[t] = m_shifts[t - m_cycle];
        m_encryptLimits[t] = m_encryptLimits[t - m_cycle];
        m_decryptLimits[t] = m_decryptLimits[t - m_cycle];
    }
}

void checkTextArguments(std::string_view source, std::int32_t n, std::string_view key) {
    if (n >= 0 && static_cast<std::size_t>(n) > source.size()) {
        throw std::invalid_argument("text length outside 0..length of the source");
    }
    checkLengthAndKey(n, key);
}

void checkLengthAndKey(std::int32_t n, std::string_view key) {
    if (n < 0) {
        throw std::invalid_argument("text length outside 0..length of the source");
    }
    if (n > 0 && key.empty()) {
        throw std::invalid_argument("empty key for a non-empty text");
    }
}

}  // namespace detail

}  // namespace cipher
