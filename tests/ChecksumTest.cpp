// The checksum of a stretch is XXH3's under the run's secret, whichever lanes the processor takes
// for it: the same as the scalar way's for every length that XXH3 treats apart (up to 16, 128 and
// 240 bytes, and the long stripes with and without a tail). And it is not XXH3's with its public
// default secret, under which two stretches with one checksum can be built by hand.
#include "text/Checksum.h"

#define XXH_INLINE_ALL
#define XXH_VECTOR XXH_SCALAR
#include <xxhash.h>

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace {

std::uint64_t scalarWithRunSecret(std::string_view bytes) {
    const std::string_view secret = tarnwort::checksum::detail::RunSecret();
    return XXH3_64bits_withSecret(bytes.data(), bytes.size(), secret.data(), secret.size());
}

TEST(Checksum, AsXxh3sScalarWayUnderTheRunsSecret) {
    std::mt19937 random(3);
    std::string bytes(65536 + 77, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(random());
    }
    for (const std::size_t size : {0, 1, 3, 16, 17, 128, 129, 240, 241, 1024, 1031, 65536 + 77}) {
        const std::string_view stretch(bytes.data(), size);
        EXPECT_EQ(tarnwort::checksum::Of(stretch), scalarWithRunSecret(stretch)) << size;
    }
}

// Two stretches of one block of XXH3's stripes, different in the high halves of one lane of two
// stripes (+1 and -1) whose low halves are the public secret's: the lanes' products are 0 in both,
// their sums the same.
TEST(Checksum, APairBuiltForThePublicSecretIsToldApart) {
    std::string first(4096, 'a');
    for (const std::size_t stripe : {0, 1}) {
        std::memcpy(first.data() + 64 * stripe, XXH3_kSecret + 8 * stripe, 4);
    }
    std::string second = first;
    const auto high = [](std::string& s, std::size_t stripe, int by) {
        std::uint32_t value = 0;
        std::memcpy(&value, s.data() + 64 * stripe + 4, 4);
        value += static_cast<std::uint32_t>(by);
        std::memcpy(s.data() + 64 * stripe + 4, &value, 4);
    };
    high(second, 0, 1);
    high(second, 1, -1);
    ASSERT_NE(first, second);
    ASSERT_EQ(XXH3_64bits(first.data(), first.size()), XXH3_64bits(second.data(), second.size()));
    EXPECT_NE(tarnwort::checksum::Of(first), tarnwort::checksum::Of(second));
}

}  // namespace
