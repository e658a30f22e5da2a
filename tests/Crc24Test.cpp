// Every way of taking the bytes gives the CRC-24 of its definition (bit by bit, RFC 4880 6.1),
// however the bytes are split into pieces.
#include "textblock/Crc24.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using textblock::crc24::TPath;

// The definition's own loop, one bit at a time.
std::uint32_t bitwiseCrc24(std::string_view bytes) {
    std::uint32_t crc = 0xB704CE;
    for (const char c : bytes) {
        // The cast to unsigned char matters where char is signed: a byte from 0x80 up would
        // otherwise be sign-extended and disturb the bits above the register.
        crc ^= static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 16;
        for (int bit = 0; bit < 8; ++bit) {
            crc <<= 1;
            if ((crc & 0x1000000) != 0) {
                // The polynomial has bit 24 set itself, so the XOR also clears the bit just
                // shifted out and the register stays within 24 bits.
                crc ^= 0x1864CFB;
            }
        }
    }
    return crc & 0xFFFFFF;
}

class Crc24Paths : public testing::TestWithParam<TPath> {
  protected:
    void SetUp() override {
        if (!textblock::crc24::Available(GetParam())) {
            // A skip in SetUp keeps the test body from running, so AddBy is not called for a way
            // that the processor lacks.
            GTEST_SKIP() << "this processor does not have this way";
        }
    }
};

TEST_P(Crc24Paths, MatchTheDefinitionInAnyPieces) {
    // A fixed seed, so that a failing round fails again in the next run.
    std::mt19937 random(24);
    for (int round = 0; round < 400; ++round) {
        // Lengths around the folds' steps of 16, 64 and 128 bytes, and some far beyond.
        const std::size_t size = round < 300 ? static_cast<std::size_t>(round) : random() % 5000;
        std::string bytes(size, '\0');
        for (char& c : bytes) {
            c = static_cast<char>(random());
        }
        std::uint32_t reg = textblock::crc24::kStart;
        for (std::size_t at = 0; at < size;) {
            // A piece may be empty; it must leave the register as it is, and the loop simply draws
            // again.
            const std::size_t piece = std::min<std::size_t>(size - at, random() % 300);
            reg =
                textblock::crc24::AddBy(GetParam(), reg, std::string_view(bytes).substr(at, piece));
            at += piece;
        }
        ASSERT_EQ(textblock::crc24::Value(reg), bitwiseCrc24(bytes)) << "size " << size;
        // The same bytes in one call, so that the long steps are reached without a split in
        // between.
        ASSERT_EQ(textblock::crc24::Value(
                      textblock::crc24::AddBy(GetParam(), textblock::crc24::kStart, bytes)),
                  bitwiseCrc24(bytes));
    }
}

INSTANTIATE_TEST_SUITE_P(TextBlock, Crc24Paths,
                         testing::Values(TPath::Tables, TPath::CarrylessMultiply,
                                         TPath::CarrylessMultiplyWide),
                         [](const auto& info) {
                             switch (info.param) {
                                 case TPath::CarrylessMultiply:
                                     return "CarrylessMultiply";
                                 case TPath::CarrylessMultiplyWide:
                                     return "CarrylessMultiplyWide";
                                 case TPath::Tables:
                                     // Leaves the switch for the return below, which gives the
                                     // lambda a result on every path.
                                     break;
                             }
                             return "Tables";
                         });

}  // namespace
