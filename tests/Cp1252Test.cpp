// Windows-1252 as the ANSI code page.
#include "text/Cp1252.h"

#include <gtest/gtest.h>

#include <set>

namespace {

namespace cp1252 = tarnwort::cp1252;

// 256 different characters from 256 bytes mean that no two bytes share one, which is what makes
// the way back unambiguous.
TEST(Cp1252, EveryByteDecodesToItsOwnCharacterAndBack) {
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all.push_back(static_cast<char>(b));
    }
    const std::u16string decoded = cp1252::decode(all);
    EXPECT_EQ(std::set<char16_t>(decoded.begin(), decoded.end()).size(), 256u);
    EXPECT_EQ(cp1252::encode(decoded), all);
    EXPECT_EQ(cp1252::decodedLength(all), decoded.size());
    EXPECT_EQ(cp1252::reencode(all), all);
}

// A text's first and last bytes as any other.
TEST(Cp1252, TextsFromTheirFirstByteToTheirLast) {
    EXPECT_EQ(cp1252::decode("\xC4pfel f\xFCr 3 \x80"), u"Äpfel für 3 €");
    // Both ends are bytes to which the code page assigns no character; they must survive too.
    EXPECT_EQ(cp1252::reencode("\x81x\x8D"), "\x81x\x8D");
    EXPECT_EQ(cp1252::encode(u"€uro ÿ"), "\x80uro \xFF");
}

TEST(Cp1252, TableEntries) {
    EXPECT_EQ(cp1252::decodeByte(0x80), u'€');
    EXPECT_EQ(cp1252::decodeByte(0x9F), u'Ÿ');
    EXPECT_EQ(cp1252::decodeByte(0xE4), u'ä');
    EXPECT_EQ(cp1252::decodeByte(0xA0), u'\u00A0');
    for (const int unassigned : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
        // An unassigned byte becomes the control character of the same number, so that it can be
        // encoded back.
        EXPECT_EQ(cp1252::decodeByte(static_cast<std::uint8_t>(unassigned)), unassigned);
    }
}

TEST(Cp1252, CharacterWithoutByteBecomesQuestionMark) {
    // U+0080 does not become byte 0x80, since that byte already stands for the euro sign.
    EXPECT_EQ(cp1252::encode(u"aŁ€\u0080"), "a?\x80?");
    EXPECT_EQ(cp1252::encodeChar(u'Ł'), std::nullopt);
}

}  // namespace
