// The cipher format: key parameters, the two runs, the per-byte wrap, and the round trip.
#include "cipher/Cipher.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using cipher::DecryptChar;
using cipher::EncryptChar;

std::string bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) {
        s.push_back(static_cast<char>(v));
    }
    return s;
}

std::string fromHex(std::string_view hex) {
    std::string s;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        s.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return s;
}

template <class Text>
std::string collect(Text text, std::string_view source, std::int32_t n, std::string_view key) {
    std::string out;
    text(source, n, key, [&out](std::uint8_t b) { out.push_back(static_cast<char>(b)); });
    return out;
}

std::string encryptStream(std::string_view source, std::int32_t n, std::string_view key) {
    return collect([](auto&&... a) { cipher::EncryptText(a...); }, source, n, key);
}

std::string decryptStream(std::string_view source, std::int32_t n, std::string_view key) {
    return collect([](auto&&... a) { cipher::DecryptText(a...); }, source, n, key);
}

struct KeyParamsRow {
    const char* name;
    std::string key;
    std::int64_t keySum;
    std::int32_t shiftModulus;
    std::int32_t rotationDivisor;
};

class KeyParams : public testing::TestWithParam<KeyParamsRow> {};

TEST_P(KeyParams, FollowTheRemainders) {
    const auto& row = GetParam();
    const cipher::TKeyParams p = cipher::DeriveKeyParams(row.key);
    EXPECT_EQ(p.KeySum, row.keySum);
    EXPECT_EQ(p.ShiftModulus, row.shiftModulus);
    EXPECT_EQ(p.RotationDivisor, row.rotationDivisor);
}

INSTANTIATE_TEST_SUITE_P(
    Cipher, KeyParams,
    testing::Values(KeyParamsRow{"EmptyKey", "", 0, 1, 1},
                    KeyParamsRow{"OneLetter", "A", 65, 19, 65},
                    KeyParamsRow{"SumMultipleOf23GivesModulus1", bytes({46}), 46, 1, 46},
                    KeyParamsRow{"SumRemainder1GivesModulus1", bytes({24}), 24, 1, 24},
                    KeyParamsRow{"SumMultipleOf100GivesDivisor1", bytes({50, 50}), 100, 8, 1},
                    KeyParamsRow{"SumRemainder1GivesDivisor1", bytes({101}), 101, 9, 1},
                    KeyParamsRow{"HighByteCountsUnsigned", bytes({252}), 252, 22, 52},
                    KeyParamsRow{"UmlautPreset", "G\xE4rtnerei", 1060, 2, 60},
                    // 10 MiB of 0xFF: the sum leaves 32 bits, the remainders stay those of the sum.
                    KeyParamsRow{"SumBeyond32Bits", std::string(10 << 20, '\xFF'), 2673868800, 5,
                                 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Cipher, RotationCountIsNDivDivisor) {
    EXPECT_EQ(cipher::RotationCount(10, {103, 11, 3}), 3);
    EXPECT_EQ(cipher::RotationCount(2, {103, 11, 3}), 0);
    EXPECT_EQ(cipher::RotationCount(7, {100, 8, 1}), 7);
}

struct CharRow {
    const char* name;
    int in, k, i, a;
    int encrypted;  // EncryptChar(in, ...)
    int decrypted;  // DecryptChar(in, ...)
};

class CharTransforms : public testing::TestWithParam<CharRow> {};

TEST_P(CharTransforms, WrapBy254) {
    const auto& r = GetParam();
    const auto in = static_cast<std::uint8_t>(r.in);
    const auto k = static_cast<std::uint8_t>(r.k);
    EXPECT_EQ(EncryptChar(in, k, r.i, r.a), r.encrypted);
    EXPECT_EQ(DecryptChar(in, k, r.i, r.a), r.decrypted);
}

// With A = 1 the residue is 0: e = p - k - 1 and d = c + k + 1.
INSTANTIATE_TEST_SUITE_P(
    Cipher, CharTransforms,
    testing::Values(CharRow{"EncryptValue1Stays", 3, 1, 1, 1, 1, 5},
                    CharRow{"EncryptValue0Wraps", 2, 1, 1, 1, 254, 4},
                    CharRow{"DecryptValue254Stays", 252, 1, 1, 1, 250, 254},
                    CharRow{"DecryptValue255Wraps", 253, 1, 1, 1, 251, 1},
                    CharRow{"EncryptToByte0", 1, 254, 1, 1, 0, 2},
                    // e = 0 + 1 - 255 - 22 = -276, wrapped -22, delivered as its low 8 bits 234;
                    // d = 255 + 1 + 22 = 278 wrapped to 24.
                    CharRow{"NegativeEncryptValue", 1, 255, 22, 22, 234, 24},
                    // d = 255 + 255 + 22 = 532, wrapped to 278, delivered as 22.
                    CharRow{"DecryptBeyondByte", 255, 255, 22, 22, 232, 22},
                    // The residue is taken of the key index: 5 mod 3 = 2, e = 2 + 100 - 10 - 3.
                    CharRow{"ResidueOfKeyIndex", 100, 10, 5, 3, 89, 111}),
    [](const auto& info) { return std::string(info.param.name); });

struct VectorRow {
    const char* name;
    std::string plain;
    std::string key;
    std::string cipherHex;
};

class Vectors : public testing::TestWithParam<VectorRow> {};

TEST_P(Vectors, MatchTheFormat) {
    const auto& r = GetParam();
    const std::string expected = fromHex(r.cipherHex);
    EXPECT_EQ(cipher::Encrypt(r.plain, r.key), expected);
    EXPECT_EQ(cipher::Decrypt(expected, r.key), r.plain);
    const auto n = static_cast<std::int32_t>(r.plain.size());
    EXPECT_EQ(encryptStream(r.plain, n, r.key), expected);
    EXPECT_EQ(decryptStream(expected, n, r.key), r.plain);
}

// Worked out by hand from the format's rules, independently of this code.
INSTANTIATE_TEST_SUITE_P(
    Cipher, Vectors,
    testing::Values(
        VectorRow{"KeyLength1", "Hallo Welt", "K", "f6111c1c1fce07151c24"},
        VectorRow{"KeyLength2UsesByte1Only", "Hallo Welt", "Ke", "ed08131316c5fc0c131b"},
        VectorRow{"KeyLength3Alternates", "Hallo Welt", "Key", "e7e70df210a6f6eb0dfa"},
        VectorRow{"RotationBy2", "Der schnelle braune Fuchs springt hoch.", "Wiesen",
                  "07a2faddf103e7f3e6eeb3e4f9dbfe03e7a7c0fef6eafa9afc05f4f0e8f009a2efe9ecfbb0d7e7"},
        VectorRow{"RotationOfAll", "0123456789", "d", "c3c4c5c6c7c8c9cacbcc"},
        VectorRow{"UmlautsAndLineBreak", "Verschl\xFCsselung mit Tarnwort\r\n", "G\xE4rtnerei",
                  "0e7dfdfbf201f7952b8bf0f40607f2b7258101a8e3f8fd072f87fdfc9ca1"},
        VectorRow{"ControlBytes", bytes({1, 9, 10, 13, 22}), bytes({0xF0, 0xF0, 0xF0}),
                  "091212161e"},
        VectorRow{"OutputByte0", bytes({1, 2, 3}), bytes({254}), "000102"}),
    [](const auto& info) { return std::string(info.param.name); });

// n = 10, RotationDivisor 3 (R = 3), L = 4: the key index restarts at 1 at the seam.
TEST(Cipher, RunsAndSeam) {
    const std::string key = bytes({10, 20, 30, 43});  // sum 103: A = 11, divisor 3
    const std::string plain = "abcdefghij";
    const int a = 11;
    std::string expected;
    const int encPositions[] = {4, 5, 6, 7, 8, 9, 10, 1, 2, 3};
    const int encIndices[] = {1, 2, 3, 1, 2, 3, 1, 1, 2, 3};
    for (int t = 0; t < 10; ++t) {
        const int i = encIndices[t];
        expected.push_back(
            static_cast<char>(EncryptChar(plain[encPositions[t] - 1], key[i - 1], i, a)));
    }
    EXPECT_EQ(cipher::Encrypt(plain, key), expected);

    std::string decrypted;
    const int decPositions[] = {8, 9, 10, 1, 2, 3, 4, 5, 6, 7};
    const int decIndices[] = {1, 2, 3, 1, 2, 3, 1, 2, 3, 1};
    for (int t = 0; t < 10; ++t) {
        const int i = decIndices[t];
        decrypted.push_back(
            static_cast<char>(DecryptChar(static_cast<std::uint8_t>(expected[decPositions[t] - 1]),
                                          static_cast<std::uint8_t>(key[i - 1]), i, a)));
    }
    EXPECT_EQ(decrypted, plain);
    EXPECT_EQ(cipher::Decrypt(expected, key), plain);
}

// The text operations against the steps written out with EncryptChar and DecryptChar, for every
// byte value and for keys shorter and longer than the operations' internal blocks.
TEST(Cipher, TextOperationsFollowTheCharacterSteps) {
    std::mt19937 rng(99);
    const auto reference = [](const std::string& source, const std::string& key, bool encrypt) {
        const auto params = cipher::DeriveKeyParams(key);
        const auto n = static_cast<std::int32_t>(source.size());
        const std::int32_t r = cipher::RotationCount(n, params);
        const std::int32_t l = static_cast<std::int32_t>(key.size());
        std::string out;
        const auto run = [&](std::int32_t from, std::int32_t to) {
            for (std::int32_t j = from, i = 1; j <= to; ++j) {
                const auto b = static_cast<std::uint8_t>(source[j - 1]);
                const auto k = static_cast<std::uint8_t>(key[i - 1]);
                out.push_back(static_cast<char>(encrypt
                                                    ? EncryptChar(b, k, i, params.ShiftModulus)
                                                    : DecryptChar(b, k, i, params.ShiftModulus)));
                i = i + 1 > l - 1 ? 1 : i + 1;
            }
        };
        if (encrypt) {
            run(r + 1, n);
            run(1, r);
        } else {
            run(n - r + 1, n);
            run(1, n - r);
        }
        return out;
    };
    // Around the table's whole cycles: a cycle that fits twice, once, and not at all into the
    // operations' blocks.
    for (const std::size_t keyLength :
         {1, 2, 3, 17, 2048, 2049, 2050, 3000, 4096, 4097, 4098, 9999, 20001}) {
        std::string key(keyLength, '\0');
        for (char& c : key) {
            c = static_cast<char>(rng() % 256);
        }
        std::string text(30000 + rng() % 5000, '\0');
        for (char& c : text) {
            c = static_cast<char>(rng() % 256);
        }
        EXPECT_EQ(cipher::Encrypt(text, key), reference(text, key, true)) << keyLength;
        EXPECT_EQ(cipher::Decrypt(text, key), reference(text, key, false)) << keyLength;
        // The same from a source that hands its bytes out in pieces of any size.
        const auto source = [&](std::size_t first, std::size_t count, const auto& take) {
            while (count > 0) {
                const std::size_t size = std::min<std::size_t>(count, 1 + rng() % 9000);
                take(reinterpret_cast<const unsigned char*>(text.data() + first), size);
                first += size;
                count -= size;
            }
        };
        std::string out;
        const auto piece = [&out](const unsigned char* bytes, std::size_t count) {
            out.append(reinterpret_cast<const char*>(bytes), count);
        };
        const auto n = static_cast<std::int32_t>(text.size());
        cipher::TextPiecesFrom<true>(n, key, source, piece);
        EXPECT_EQ(out, reference(text, key, true)) << keyLength;
        out.clear();
        cipher::TextPiecesFrom<false>(n, key, source, piece);
        EXPECT_EQ(out, reference(text, key, false)) << keyLength;
    }
}

TEST(Cipher, EveryByte1To254ComesBackUnderManyKeys) {
    std::mt19937 rng(1234);
    std::string plain;
    for (int round = 0; round < 3; ++round) {
        for (int b = 1; b <= 254; ++b) {
            plain.push_back(static_cast<char>(b));
        }
    }
    for (int trial = 0; trial < 500; ++trial) {
        std::string key(1 + rng() % 40, '\0');
        for (char& c : key) {
            c = static_cast<char>(rng() % 256);
        }
        std::shuffle(plain.begin(), plain.end(), rng);
        const std::string encrypted = cipher::Encrypt(plain, key);
        ASSERT_EQ(encrypted.size(), plain.size());
        ASSERT_EQ(cipher::Decrypt(encrypted, key), plain) << "key length " << key.size();
    }
}

struct EdgeByteRow {
    const char* name;
    int plain;
    std::string key;
    int back;  // what decryption delivers
    bool lossy;
};

class EdgeBytes : public testing::TestWithParam<EdgeByteRow> {};

TEST_P(EdgeBytes, ComeBackAsTheFormatSays) {
    const auto& r = GetParam();
    const std::string plain(1, static_cast<char>(r.plain));
    EXPECT_EQ(cipher::Decrypt(cipher::Encrypt(plain, r.key), r.key),
              std::string(1, static_cast<char>(r.back)));
    EXPECT_EQ(cipher::FirstLossyPosition(plain, 1, r.key).has_value(), r.lossy);
}

// Key 0x01: A = 1, s = 2. Key 0xFF: A = 2, i = 1, s = 255 + 2 - 1 = 256.
INSTANTIATE_TEST_SUITE_P(Cipher, EdgeBytes,
                         testing::Values(EdgeByteRow{"Byte255SmallShift", 255, "\x01", 1, true},
                                         EdgeByteRow{"Byte255LargeShift", 255, "\xFF", 255, false},
                                         EdgeByteRow{"Byte0SmallShift", 0, "\x01", 254, true},
                                         EdgeByteRow{"Byte0LargeShift", 0, "\xFF", 0, false},
                                         EdgeByteRow{"Byte254", 254, "\x01", 254, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Cipher, FirstLossyPositionFollowsTheRuns) {
    // "Wiesen" rotates 39 bytes by 2: plain position 1 meets key index 1 in the second run.
    std::string plain(39, 'x');
    EXPECT_EQ(cipher::FirstLossyPosition(plain, 39, "Wiesen"), std::nullopt);
    plain[20] = '\xFF';
    plain[30] = '\0';
    EXPECT_EQ(cipher::FirstLossyPosition(plain, 39, "Wiesen"), 20u);
    EXPECT_EQ(cipher::FirstLossyPosition(plain, 20, "Wiesen"), std::nullopt);  // beyond n
    EXPECT_EQ(cipher::FirstLossyPosition(plain, 0, ""), std::nullopt);
    // Agrees with an actual round trip, byte by byte.
    std::mt19937 rng(7);
    for (int trial = 0; trial < 200; ++trial) {
        std::string key(1 + rng() % 8, '\0');
        for (char& c : key) {
            c = static_cast<char>(rng() % 256);
        }
        std::string text(1 + rng() % 300, '\0');
        for (char& c : text) {
            c = static_cast<char>(rng() % 3 == 0 ? (rng() % 2 ? 0 : 255) : 'a');
        }
        const std::string back = cipher::Decrypt(cipher::Encrypt(text, key), key);
        std::optional<std::size_t> firstDiff;
        for (std::size_t j = 0; j < text.size() && !firstDiff; ++j) {
            if (back[j] != text[j]) {
                firstDiff = j;
            }
        }
        const auto n = static_cast<std::int32_t>(text.size());
        ASSERT_EQ(cipher::FirstLossyPosition(text, n, key), firstDiff);
    }
}

// At the rotation's seam, the 0-based position R that starts the cipher text: a 0 or 255
// there is lost exactly where its shift is at most 254. Both keys have KeySum 402 (so
// RotationDivisor 2, R = 10 div 2 = 5, ShiftModulus 11) and two bytes, so every position takes
// key byte 1: 0xF4 shifts by 244 + 11 - 1 = 254, the last shift that loses; 0xF5 by 255, the
// first that brings every byte back.
TEST(Cipher, LossyBytesAtTheSeam) {
    const struct {
        std::string key;
        char byte;
        std::optional<std::size_t> lost;
    } rows[] = {
        {"\xF4\x9E", '\0', 5},
        {"\xF4\x9E", '\xFF', 5},
        {"\xF5\x9D", '\0', std::nullopt},
        {"\xF5\x9D", '\xFF', std::nullopt},
    };
    for (const auto& r : rows) {
        ASSERT_EQ(cipher::RotationCount(10, cipher::DeriveKeyParams(r.key)), 5);
        std::string text = "abcdefghij";
        text[5] = r.byte;
        EXPECT_EQ(cipher::FirstLossyPosition(text, 10, r.key), r.lost)
            << int(static_cast<unsigned char>(r.byte));
        EXPECT_EQ(cipher::Decrypt(cipher::Encrypt(text, r.key), r.key) == text, !r.lost);
    }
}

TEST(Cipher, StreamDeliversExactlyNAndReadsNoFurther) {
    const std::string source = "Der schnelle braune Fuchs springt hoch.";
    for (std::int32_t n = 0; n <= static_cast<std::int32_t>(source.size()); ++n) {
        const std::string prefix = source.substr(0, static_cast<std::size_t>(n));
        EXPECT_EQ(encryptStream(source, n, "Wiesen"), cipher::Encrypt(prefix, "Wiesen"));
        EXPECT_EQ(decryptStream(source, n, "Wiesen"), cipher::Decrypt(prefix, "Wiesen"));
    }
}

// Each byte is delivered before the next source position is read. The source lies on two
// pages, the second unreadable until every byte of the first has been delivered: a cipher that
// reads ahead faults. The key "dddd" (KeySum 400, RotationDivisor 1) makes R = n, so that both
// directions read the source in order, and its key cycle of 3 does not divide a page.
TEST(Cipher, DeliversEachByteBeforeItReadsTheNext) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    auto* memory = static_cast<char*>(
        ::mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(memory, MAP_FAILED);
    std::memset(memory, 'x', 2 * page);
    const std::string_view source(memory, 2 * page);
    const auto n = static_cast<std::int32_t>(source.size());
    for (const bool encrypting : {true, false}) {
        ASSERT_EQ(::mprotect(memory + page, page, PROT_NONE), 0);
        std::size_t delivered = 0;
        const auto consume = [&](std::uint8_t) {
            if (++delivered == page) {
                ::mprotect(memory + page, page, PROT_READ);
            }
        };
        if (encrypting) {
            cipher::EncryptText(source, n, "dddd", consume);
        } else {
            cipher::DecryptText(source, n, "dddd", consume);
        }
        EXPECT_EQ(delivered, 2 * page);
    }
    ::munmap(memory, 2 * page);
}

TEST(Cipher, RefusesArgumentsOutsideItsDomain) {
    int calls = 0;
    auto count = [&calls](std::uint8_t) { ++calls; };
    EXPECT_THROW(cipher::EncryptText("abc", 3, "", count), std::invalid_argument);
    EXPECT_THROW(cipher::DecryptText("abc", 1, "", count), std::invalid_argument);
    EXPECT_THROW(cipher::EncryptText("abc", 4, "k", count), std::invalid_argument);
    EXPECT_THROW(cipher::DecryptText("abc", -1, "k", count), std::invalid_argument);
    EXPECT_THROW(cipher::Encrypt("abc", ""), std::invalid_argument);
    EXPECT_THROW(EncryptChar(1, 1, 0, 1), std::invalid_argument);
    EXPECT_THROW(DecryptChar(1, 1, 1, 0), std::invalid_argument);
    const auto source = [&calls](std::size_t, std::size_t, const auto&) { ++calls; };
    const auto piece = [&calls](const unsigned char*, std::size_t) { ++calls; };
    EXPECT_THROW(cipher::TextPiecesFrom<true>(3, "", source, piece), std::invalid_argument);
    EXPECT_THROW(cipher::TextPiecesFrom<false>(-1, "k", source, piece), std::invalid_argument);
    EXPECT_EQ(calls, 0);
    // n = 0 needs no key byte.
    cipher::EncryptText("abc", 0, "", count);
    EXPECT_EQ(cipher::Encrypt("", ""), "");
    EXPECT_EQ(calls, 0);
}

}  // namespace
