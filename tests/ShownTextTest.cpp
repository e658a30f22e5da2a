// How a field shows its bytes, and reading the shown text back.
#include "text/ShownText.h"

#include "text/CommandError.h"

#include <gtest/gtest.h>

#include <random>

namespace {

namespace shown = tarnwort::shown;

// Checks the mapping between a field's Windows-1252 bytes and the UTF-16 text that shows them.
// fromBytes gives control bytes visible symbols and CR LF a plain line break, and toBytes must
// undo that without loss; it also takes text that fromBytes would not produce, and throws where a
// character has no byte. placeOfByte counts lines and columns in the same shown form. Pairs are
// tried as well as single bytes because CR LF is shown differently from CR and LF alone.
TEST(ShownText, EverySingleByteAndPairRoundTrips) {
    for (int a = 0; a < 256; ++a) {
        const std::string one(1, static_cast<char>(a));
        ASSERT_EQ(shown::toBytes(shown::fromBytes(one)), one) << a;
        for (int b = 0; b < 256; ++b) {
            const std::string two{static_cast<char>(a), static_cast<char>(b)};
            ASSERT_EQ(shown::toBytes(shown::fromBytes(two)), two) << a << " " << b;
        }
    }
}

TEST(ShownText, RandomTextsRoundTrip) {
    // The fixed seed gives the same texts in each run, so a failure can be repeated.
    std::mt19937 rng(99);
    for (int trial = 0; trial < 2000; ++trial) {
        std::string text(rng() % 64, '\0');
        for (char& c : text) {
            // Mostly line-break bytes, so that CR, LF and CR LF meet in every order.
            c = static_cast<char>(rng() % 2 ? "\r\n\t\0"[rng() % 4] : rng() % 256);
        }
        ASSERT_EQ(shown::toBytes(shown::fromBytes(text)), text);
    }
}

TEST(ShownText, ShownForm) {
    EXPECT_EQ(shown::fromBytes("a\r\nb"), u"a\nb");
    EXPECT_EQ(shown::fromBytes("\t\r\x7F"), u"\t\u240D\u2421");
    // The length is given because the text starts with a zero byte, which would otherwise end it.
    // A lone LF becomes a symbol, which keeps it distinct from the line break that stands for CR
    // LF.
    EXPECT_EQ(shown::fromBytes(std::string("\0\n\xA0\x80", 4)), u"\u2400\u240A\u00A0€");
}

TEST(ShownText, ReadBack) {
    // Four kinds of line break all become CR LF, whereas a lone CR stays one byte.
    EXPECT_EQ(shown::toBytes(u"a\u2029b\u2028c\nd\r\ne"), "a\r\nb\r\nc\r\nd\r\ne");
    EXPECT_EQ(shown::toBytes(u"a\rb"), "a\rb");
    // A control character and its symbol give the same byte: U+0001 and U+2401 both give 0x01.
    EXPECT_EQ(shown::toBytes(std::u16string(u"\x01\u2401\u241F\u2421\x7F", 5)),
              "\x01\x01\x1F\x7F\x7F");
    EXPECT_EQ(shown::toBytes(u"\u00A0Ÿ"), "\xA0\x9F");
}

TEST(ShownText, RefusesACharacterWithoutByte) {
    // Columns count characters, not bytes: in the second row CR LF and U+2029 end two lines, and Ł
    // is the fifth character after them. The emoji is two UTF-16 units but must be named whole.
    const std::pair<std::u16string, std::string> cases[] = {
        {u"abŁ", "Das Zeichen „Ł“ in Zeile 1, Spalte 3 gibt es im Zeichensatz Windows-1252 nicht."},
        {u"a\r\nb\u2029xüy€Ł",
         "Das Zeichen „Ł“ in Zeile 3, Spalte 5 gibt es im Zeichensatz Windows-1252 nicht."},
        {u"\U0001F600",
         "Das Zeichen „😀“ in Zeile 1, Spalte 1 gibt es im Zeichensatz "
         "Windows-1252 nicht."},
    };
    for (const auto& [text, message] : cases) {
        try {
            shown::toBytes(text);
            ADD_FAILURE() << message;
        } catch (const tarnwort::TCommandError& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
}

// The line and column of a byte as the window shows the text: CR LF breaks a line, a lone CR is
// one character.
TEST(ShownText, PlaceOfByte) {
    const struct {
        std::string text;
        std::size_t index;
        std::size_t line, column;
    } rows[] = {
        {"ab\r\ncd\ref", 0, 1, 1}, {"ab\r\ncd\ref", 8, 2, 5}, {"\r\nab", 2, 2, 1},
        {"\r\n\r\nab", 5, 3, 2},   {"a\r", 1, 1, 2},          {"a\r\r\nb", 4, 2, 1},
        {"abc", 2, 1, 3},
    };
    for (const auto& r : rows) {
        const auto place = shown::placeOfByte(r.text, r.index);
        EXPECT_EQ(place.line, r.line) << r.index;
        EXPECT_EQ(place.column, r.column) << r.index;
    }
}

}  // namespace
