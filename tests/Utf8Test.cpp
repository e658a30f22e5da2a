// UTF-8 conversion of captions, messages and command-line text.
#include "text/Utf8.h"

#include <gtest/gtest.h>

namespace {

namespace utf8 = tarnwort::utf8;

TEST(Utf8, RoundTripsAllPlanes) {
    const std::u16string text = u"aä€\U0001F600";
    const std::string encoded = utf8::fromUtf16(text);
    EXPECT_EQ(encoded, "aä€\xF0\x9F\x98\x80");
    std::size_t i = 0;
    for (const char32_t c : {U'a', U'ä', U'€', U'\U0001F600'}) {
        EXPECT_EQ(utf8::decodeAt(encoded, i), c);
    }
    EXPECT_EQ(i, encoded.size());
}

TEST(Utf8, LoneSurrogateBecomesReplacement) {
    EXPECT_EQ(utf8::fromUtf16(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

TEST(Utf8, MalformedInputIsReportedWithItsPosition) {
    for (const std::string bad : {"ab\xFF", "ab\xC3", "ab\xC0\xAF", "ab\xED\xA0\x80"}) {
        std::size_t at = 2;
        EXPECT_EQ(utf8::decodeAt(bad, at), utf8::kMalformed) << bad;
        EXPECT_EQ(at, 2u);
    }
}

}  // namespace
