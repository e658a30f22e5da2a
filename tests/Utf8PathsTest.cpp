// Every way of reading UTF-8 gives the same bytes and the same refusals (with the same place),
// whatever character stands where among the vector lanes' groups and their edges, whole or
// measured where it stands and read again.
#include "Utf8Samples.h"
#include "text/CommandError.h"
#include "text/Utf8.h"
#include "text/Utf8Text.h"
#include "text/detail/Utf8Reading.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using tarnwort::utf8text::TPath;
using utf8samples::BytesBy;
using utf8samples::BytesInPlace;
using utf8samples::MeasuredBy;

// The ways in vector lanes that this processor has.
std::vector<TPath> lanes() {
    std::vector<TPath> ways;
    for (const TPath path : {TPath::Avx2, TPath::Avx512}) {
        if (tarnwort::utf8text::Available(path)) {
            ways.push_back(path);
        }
    }
    return ways;
}

// A measure that keeps only whether the reader told it of a character that the lanes leave.
struct TNotes {
    static constexpr bool kMeasures = true;
    bool someLeft = false;
    void measured(std::size_t /*count*/, bool /*zeroOr255*/) {}
    void put(const char* /*piece*/, std::size_t /*count*/, const char* /*readTo*/) {}
    void left() { someLeft = true; }
};

class Utf8Paths : public testing::Test {
  protected:
    void SetUp() override {
        if (lanes().empty()) {
            GTEST_SKIP() << "this processor does not have AVX2";
        }
    }
    // Each way, whole and measured, against the portable way's bytes or refusal.
    static void expectAsPortable(const std::string& text, const std::string& context) {
        const std::string expected = BytesBy(TPath::Portable, text);
        ASSERT_EQ(MeasuredBy(TPath::Portable, text), expected) << context;
        for (const TPath path : lanes()) {
            ASSERT_EQ(BytesBy(path, text), expected) << context << " way " << int(path);
            ASSERT_EQ(MeasuredBy(path, text), expected) << context << " way " << int(path);
        }
        ASSERT_EQ(BytesInPlace(text), expected) << context;
    }
};

TEST_F(Utf8Paths, EachCharacterAtEachPlaceAndMixedTextsAsTheCharacterReader) {
    utf8samples::ForEachText([](const std::string& text, const std::string& context) {
        expectAsPortable(text, context);
        return !HasFatalFailure();
    });
}

// The first reading of a text that stays where it stands notes whether it held a character that
// the lanes leave, so that the next reading of a stretch without one need not look for them:
// each character, where the lanes read (and stop at) it and where the character reader does
// (the text's first bytes, and its last, behind the lanes' last group).
TEST_F(Utf8Paths, AMeasureNotesEachCharacterTheLanesLeave) {
    const std::string filler = "Grüße aus Köln „am Rhein“ – 12 € … ‚so‘ — •\r\n";
    for (const std::string& c : utf8samples::kCharacters) {
        std::size_t end = 0;
        const char32_t code = tarnwort::utf8::decodeAt(c, end);
        const bool taken =
            code < 0x80 || (code >= 0xA0 && code <= 0xFF) ||
            std::u32string_view(U"„“‚‘’–—…•€").find(code) != std::u32string_view::npos;
        for (const std::string& text : {c + filler + filler, filler + c + filler, filler + c}) {
            for (const TPath path : lanes()) {
                TNotes notes;
                // (Refused, the text is not read again.)
                if (!tarnwort::utf8text::reading::convertBytes(text, 0, notes, path)) {
                    EXPECT_EQ(notes.someLeft, !taken)
                        << c << " at " << text.find(c) << " way " << int(path);
                }
            }
        }
    }
}

// Writing 8-bit text as UTF-8: the lanes as the portable way, for every byte value at every place
// of the lanes' groups and their edges, beside German text and CR LF, and in mixed texts.
TEST_F(Utf8Paths, EachByteWrittenAsThePortableWriter) {
    using tarnwort::utf8text::PlainUtf8By;
    if (!tarnwort::utf8text::Available(TPath::Avx2)) {
        GTEST_SKIP() << "this processor does not have the lanes";
    }
    const std::string filler =
        "Gr\xFC\xDF"
        "e aus K\xF6ln \x84"
        "am Rhein\x93 \x96 12 \x80\r\n";
    for (int b = 0; b < 256; ++b) {
        for (std::size_t at = 0; at < 72; ++at) {
            for (const char around : {'a', '\xE4'}) {
                std::string bytes(at, around);
                bytes += static_cast<char>(b);
                bytes += std::string(40, around) + filler;
                const std::string expected = PlainUtf8By(TPath::Portable, bytes, false);
                ASSERT_EQ(PlainUtf8By(TPath::Avx2, bytes, false), expected) << b << " at " << at;
            }
        }
    }
    std::mt19937 random(1252);
    const std::string pieces[] = {"a",
                                  "Zeile ",
                                  "\xE4",
                                  "\xDF",
                                  "\xFF",
                                  "\xA0",
                                  "\x80",
                                  "\x84",
                                  "\x9F",
                                  "\r\n",
                                  "\r",
                                  "\n",
                                  std::string(1, '\0'),
                                  "\x7F"};
    for (int round = 0; round < 3000; ++round) {
        std::string bytes;
        const std::size_t length = random() % 300;
        while (bytes.size() < length) {
            bytes += pieces[random() % (round % 2 == 0 ? std::size(pieces) : 6)];
        }
        const std::string expected = PlainUtf8By(TPath::Portable, bytes, false);
        ASSERT_EQ(PlainUtf8By(TPath::Avx2, bytes, false), expected)
            << testing::PrintToString(bytes);
        EXPECT_EQ(PlainUtf8By(TPath::Avx2, bytes, true), PlainUtf8By(TPath::Portable, bytes, true));
    }
}

}  // namespace
