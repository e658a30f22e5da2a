// The checksum of a stretch is XXH3's, whichever lanes the processor takes for it: the same as the
// scalar way's for every length that XXH3 treats apart (up to 16, 128 and 240 bytes, and the long
// stripes with and without a tail).
#include "text/Checksum.h"

#define XXH_INLINE_ALL
#define XXH_VECTOR XXH_SCALAR
#include <xxhash.h>

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

TEST(Checksum, AsXxh3sScalarWay) {
    std::mt19937 random(3);
    std::string bytes(65536 + 77, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(random());
    }
    for (const std::size_t size : {0, 1, 3, 16, 17, 128, 129, 240, 241, 1024, 1031, 65536 + 77}) {
        const std::string_view stretch(bytes.data(), size);
        EXPECT_EQ(tarnwort::checksum::Of(stretch), XXH3_64bits(stretch.data(), stretch.size()))
            << size;
    }
}

}  // namespace
