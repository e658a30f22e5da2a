// The sealed text block: its exact bytes, opening, and what it refuses.
#include "textblock/SealedBlock.h"

#include <gtest/gtest.h>

#include <sodium.h>

namespace {

using textblock::Open;
using textblock::TBlockError;
using textblock::TSealCosts;

constexpr TSealCosts kSmall{1, 8};
const std::string kWrongKey = "Der Schlüssel passt nicht, oder der Textblock wurde verändert.";
const std::string kNotOurs =
    "Dieser Textblock stammt aus einer neueren Version von Tarnwort oder ist beschädigt.";

std::string fromHex(std::string_view hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return bytes;
}

std::string messageOf(std::string_view sealed, std::string_view key) {
    try {
        Open(sealed, key);
        return "(geöffnet)";
    } catch (const TBlockError& e) {
        return e.what();
    }
}

void putLittleEndian(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
    }
}

// Computed by tests/independent/open_sealed.py --seal kk 2 16 <salt> <nonce> < payload, which
// uses argon2-cffi (the reference Argon2) and OpenSSL's ChaCha20-Poly1305 (through the Python
// package cryptography) with HChaCha20 written out, and nothing of Tarnwort's or libsodium's.
TEST(SealedBlock, KnownAnswer) {
    textblock::TSalt salt;
    textblock::TNonce nonce;
    for (unsigned char i = 0; i < 16; ++i) {
        salt[i] = i;
    }
    for (unsigned char i = 0; i < 24; ++i) {
        nonce[i] = 0x10 + i;
    }
    const std::string expected = fromHex(
        "545756310200000010000000000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e"
        "1f20212223242526273270df05a5cfc425df6a3e13d351133b296118e047b2b9bd");
    EXPECT_EQ(textblock::SealWith("Klartext", "Schluessel", {2, 16}, salt, nonce), expected);
    EXPECT_EQ(Open(expected, "Schluessel"), "Klartext");
}

// An empty text seals and opens. Which keys are taken is the application's rule (the table of
// the fronts' answers refuses an empty one).
TEST(SealedBlock, AnEmptyTextSeals) {
    EXPECT_EQ(Open(textblock::Seal("", "Wiesen", kSmall), "Wiesen"), "");
}

TEST(SealedBlock, RoundTripsAndKnowsAWrongKey) {
    const std::string payload("Geheim\0text \xFF", 13);
    const std::string block = textblock::WriteSealed(payload, "Wiesen", kSmall, "\r\n");
    ASSERT_TRUE(block.starts_with("-----BEGIN TARNWORT VERSIEGELT-----\r\n"));
    ASSERT_TRUE(block.ends_with("\r\n-----END TARNWORT VERSIEGELT-----\r\n"));
    const auto found = textblock::Find("Mail davor\n> " + block + "danach");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->kind, textblock::TKind::Sealed);
    EXPECT_EQ(Open(found->bytes, "Wiesen"), payload);
    EXPECT_EQ(messageOf(found->bytes, "Wiese"), kWrongKey);
    EXPECT_EQ(messageOf(found->bytes, ""), kWrongKey);
    // Salt and nonce are new each time.
    EXPECT_NE(textblock::Seal(payload, "Wiesen", kSmall),
              textblock::Seal(payload, "Wiesen", kSmall));
}

TEST(SealedBlock, EveryChangedByteIsRefused) {
    const std::string sealed = textblock::Seal("abc", "Wiesen", kSmall);
    ASSERT_EQ(sealed.size(), 52u + 3 + 16);
    for (std::size_t i = 0; i < sealed.size(); ++i) {
        for (const unsigned char flip : {0x01, 0x80}) {
            std::string changed = sealed;
            changed[i] = static_cast<char>(changed[i] ^ flip);
            const std::string message = messageOf(changed, "Wiesen");
            EXPECT_TRUE(message == kWrongKey || (i < 12 && message == kNotOurs))
                << "byte " << i << ": " << message;
        }
    }
    EXPECT_EQ(messageOf(sealed.substr(0, sealed.size() - 1), "Wiesen"), kWrongKey);
    EXPECT_EQ(messageOf(sealed.substr(0, 52 + 15), "Wiesen"), kNotOurs);
    std::string version = sealed;
    version[3] = '2';
    EXPECT_EQ(messageOf(version, "Wiesen"), kNotOurs);
}

// Costs at each limit are taken; just outside, the block is refused before anything is derived,
// so a block that declares gigabytes costs nothing.
TEST(SealedBlock, CostsAtAndOutsideTheLimits) {
    const struct {
        TSealCosts costs;
        bool opens;
    } cases[] = {
        {{1, 8}, true},        {{4, 8}, true},           {{1, 1048576}, true},
        {{0, 8}, false},       {{5, 8}, false},          {{1, 7}, false},
        {{1, 1048577}, false}, {{0xFFFFFFFF, 8}, false}, {{1, 0xFFFFFFFF}, false},
    };
    const std::string sealed = textblock::Seal("abc", "Wiesen", {2, 16});
    for (const auto& c : cases) {
        std::string declared = sealed;
        putLittleEndian(declared, 4, c.costs.opslimit);
        putLittleEndian(declared, 8, c.costs.memoryKiB);
        // Within the limits the key is derived, and then the header no longer matches.
        EXPECT_EQ(messageOf(declared, "Wiesen"), c.opens ? kWrongKey : kNotOurs)
            << c.costs.opslimit << " " << c.costs.memoryKiB;
    }
    const std::string atLimits = textblock::Seal("abc", "Wiesen", {4, 8});
    EXPECT_EQ(Open(atLimits, "Wiesen"), "abc");
}

std::optional<std::uint64_t> twoMiBFree() {
    return 2048;
}
std::optional<std::uint64_t> oneMiBFree() {
    return 1024;
}

// A block that asks for more memory than the machine has free is refused before the
// derivation, which would swap for minutes or be killed; where it fits, it opens.
TEST(SealedBlock, RefusedWhereItsMemoryIsNotFree) {
    const std::string sealed = textblock::Seal("abc", "Wiesen", {1, 2048});
    EXPECT_EQ(Open(sealed, "Wiesen", textblock::kReadLimits, twoMiBFree), "abc");
    try {
        Open(sealed, "Wiesen", textblock::kReadLimits, oneMiBFree);
        ADD_FAILURE() << "opened";
    } catch (const textblock::TBlockError& e) {
        EXPECT_STREQ(e.what(),
                     "Für diesen Textblock reicht der freie Arbeitsspeicher nicht (2 MiB nötig).");
    }
}

// The free memory as the kernel tells it: the MemAvailable line of /proc/meminfo, wherever it
// stands; nothing where the line is missing or does not read (the check then leaves the
// derivation to fail on its own).
TEST(SealedBlock, FreeMemoryFromMeminfo) {
    const struct {
        const char* meminfo;
        std::optional<std::uint64_t> kib;
    } cases[] = {
        {"MemTotal:       24576000 kB\nMemFree:          100000 kB\n"
         "MemAvailable:   20971520 kB\nBuffers:  1 kB\n",
         20971520},
        {"MemAvailable: 1048575 kB", 1048575},
        {"MemTotal:       24576000 kB\nMemFree:          100000 kB\n", std::nullopt},
        {"", std::nullopt},
        {"MemAvailable:   lots kB\n", std::nullopt},
        {"MemAvailable:   1024 MB\n", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(textblock::AvailableMemoryKiBOf(c.meminfo), c.kib) << c.meminfo;
    }
    EXPECT_TRUE(textblock::AvailableMemoryKiB().has_value());  // this machine's, read
}

}  // namespace
