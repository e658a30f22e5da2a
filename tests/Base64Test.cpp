// Every way of encoding and decoding gives what the tables give: the same characters, the same
// bytes, and a stop at the same quad, whatever character stands where.
#include "textblock/Base64.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using textblock::base64::TPath;

class Base64Paths : public testing::TestWithParam<TPath> {
  protected:
    void SetUp() override {
        if (!textblock::base64::available(GetParam())) {
            GTEST_SKIP() << "this processor does not have this way";
        }
    }
};

std::string encodedBy(TPath path, std::string_view bytes) {
    std::string out(textblock::base64::encodedLength(bytes.size()), '\0');
    const char* end = textblock::base64::encodeToBy(path, out.data(), bytes);
    EXPECT_EQ(end, out.data() + out.size());
    return out;
}

TEST_P(Base64Paths, EncodeAsTheTablesDo) {
    EXPECT_EQ(encodedBy(GetParam(), "Grüße, € und „…“"), "R3LDvMOfZSwg4oKsIHVuZCDigJ7igKbigJw=");
    std::mt19937 random(64);
    for (std::size_t size = 0; size < 200; ++size) {
        std::string bytes(size, '\0');
        for (char& c : bytes) {
            c = static_cast<char>(random());
        }
        ASSERT_EQ(encodedBy(GetParam(), bytes), encodedBy(TPath::Tables, bytes)) << size;
    }
}

// Whole lines, as a block writes them: each way writes the characters and line ends that the
// tables write, for lines of one group of the widest lanes and of several, and for a width that
// is none.
TEST_P(Base64Paths, EncodeLinesAsTheTablesDo) {
    std::mt19937 random(48);
    std::string bytes(20 * 96, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(random());
    }
    for (const std::size_t perLine : {48, 96, 57}) {
        for (const std::string_view lineEnd : {"\n", "\r\n"}) {
            const std::size_t lines = bytes.size() / perLine;
            const auto linesBy = [&](TPath path) {
                std::string out(lines * (perLine / 3 * 4 + lineEnd.size()), '\0');
                const char* end = textblock::base64::encodeLinesBy(path, out.data(), bytes.data(),
                                                                   lines, perLine, lineEnd);
                EXPECT_EQ(end, out.data() + out.size());
                return out;
            };
            ASSERT_EQ(linesBy(GetParam()), linesBy(TPath::Tables)) << perLine;
        }
    }
}

// The bytes and the characters taken from a text of 96 characters, decoded into storage that
// ends right after the bytes, so that a write past them is caught by the sanitizers.
std::pair<std::string, std::size_t> decodedBy(TPath path, std::string_view text) {
    std::vector<unsigned char> storage(text.size() / 4 * 3);
    const std::size_t taken =
        textblock::base64::decodeQuadsBy(path, storage.data(), text.data(), text.size());
    return {
        std::string(storage.begin(), storage.begin() + static_cast<std::ptrdiff_t>(taken / 4 * 3)),
        taken};
}

TEST_P(Base64Paths, DecodeAndStopAsTheTablesDo) {
    const std::string valid = encodedBy(TPath::Tables, std::string(72, '\xA7'));  // 96 characters
    ASSERT_EQ(decodedBy(GetParam(), valid), decodedBy(TPath::Tables, valid));
    ASSERT_EQ(decodedBy(GetParam(), valid).second, valid.size());
    // Every byte value at every place of a lane: those outside the alphabet ("=" among them)
    // stop it at their quad.
    for (int c = 0; c < 256; ++c) {
        for (const std::size_t at : {0, 5, 15, 16, 31, 32, 47, 63, 95}) {
            std::string text = valid;
            text[at] = static_cast<char>(c);
            const auto got = decodedBy(GetParam(), text);
            ASSERT_EQ(got, decodedBy(TPath::Tables, text)) << "byte " << c << " at " << at;
            const bool inAlphabet = textblock::base64::valueOf(static_cast<char>(c)) >= 0;
            ASSERT_EQ(got.second, inAlphabet ? text.size() : at / 4 * 4) << c;
        }
    }
}

TEST_P(Base64Paths, DecodeInPlace) {
    std::string text = encodedBy(TPath::Tables,
                                 "In derselben Ablage: die Bytes hinter dem, was noch "
                                 "zu lesen ist, und nicht weiter.");
    const std::string expected = decodedBy(TPath::Tables, text).first;
    auto* bytes = reinterpret_cast<unsigned char*>(text.data());
    const std::size_t taken =
        textblock::base64::decodeQuadsBy(GetParam(), bytes, text.data(), text.size());
    EXPECT_EQ(text.substr(0, taken / 4 * 3), expected);
}

INSTANTIATE_TEST_SUITE_P(TextBlock, Base64Paths,
                         testing::Values(TPath::Tables, TPath::Ssse3, TPath::Avx2, TPath::Avx512),
                         [](const auto& info) {
                             switch (info.param) {
                                 case TPath::Ssse3:
                                     return "Ssse3";
                                 case TPath::Avx2:
                                     return "Avx2";
                                 case TPath::Avx512:
                                     return "Avx512";
                                 case TPath::Tables:
                                 case TPath::Simd128:  // the page's, tested in Node.js
                                     break;
                             }
                             return "Tables";
                         });

// The way taken for each use on each class of processor, its ways given as a table rather than
// read from this one: a way it lacks is never taken (an AVX-512 way on a processor without
// it would end the program with an illegal instruction).
TEST(Base64Ways, TheWayTakenOnEveryProcessorClass) {
    using textblock::base64::TPath;
    using textblock::base64::detail::Choose;
    using textblock::base64::detail::TUse;
    struct TClass {
        const char* name;
        bool (*available)(TPath);
        TPath lines, bytes, decoding;
    };
    const TClass classes[] = {
        {"AVX-512 with VBMI", [](TPath) { return true; }, TPath::Avx512, TPath::Avx2, TPath::Avx2},
        {"AVX2", [](TPath p) { return p != TPath::Avx512 && p != TPath::Simd128; }, TPath::Avx2,
         TPath::Avx2, TPath::Avx2},
        {"SSSE3", [](TPath p) { return p == TPath::Ssse3 || p == TPath::Tables; }, TPath::Ssse3,
         TPath::Ssse3, TPath::Ssse3},
        {"WebAssembly's lanes", [](TPath p) { return p == TPath::Simd128 || p == TPath::Tables; },
         TPath::Simd128, TPath::Simd128, TPath::Simd128},
        {"none", [](TPath p) { return p == TPath::Tables; }, TPath::Tables, TPath::Tables,
         TPath::Tables},
    };
    for (const TClass& c : classes) {
        EXPECT_EQ(Choose(TUse::Lines, c.available), c.lines) << c.name;
        EXPECT_EQ(Choose(TUse::Bytes, c.available), c.bytes) << c.name;
        EXPECT_EQ(Choose(TUse::Decoding, c.available), c.decoding) << c.name;
    }
}

}  // namespace
