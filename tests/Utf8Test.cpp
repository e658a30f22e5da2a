// UTF-8 conversion of captions, messages and command-line text.
#include "text/Utf8.h"
#include "text/Utf8Text.h"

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

// Plain text out: CR LF is LF, a lone CR stays; for a terminal, controls are pictures and the
// five bytes without a character are U+FFFD. Written in pieces, a CR LF may fall apart at any
// place, also where the writer takes its input in steps.
TEST(Utf8, PlainTextInPiecesAsWhole) {
    using tarnwort::utf8text::PlainUtf8;
    const std::string bytes =
        "Gr\xFC\xDF"
        "e\r\nZeile\rzwei\x81\x1B\x80\r\r\n\tEnde\r";
    EXPECT_EQ(PlainUtf8(bytes, false), "Grüße\nZeile\rzwei\xC2\x81\x1B€\r\n\tEnde\r");
    EXPECT_EQ(PlainUtf8(bytes, true), "Grüße\nZeile␍zwei\xEF\xBF\xBD␛€␍\n\tEnde␍");
    const std::string longLine = std::string((1 << 14) - 1, 'a') + "\r\n";
    EXPECT_EQ(PlainUtf8(longLine, false), std::string((1 << 14) - 1, 'a') + "\n");
    for (const bool forTerminal : {false, true}) {
        const std::string whole = PlainUtf8(bytes, forTerminal);
        for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
            std::string written;
            tarnwort::utf8text::TPlainUtf8Writer writer(
                forTerminal, [&](std::string_view piece) { written.append(piece); });
            writer.add(std::string_view(bytes).substr(0, cut));
            for (const char c : std::string_view(bytes).substr(cut)) {
                writer.add({&c, 1});
            }
            writer.finish();
            ASSERT_EQ(written, whole) << "cut at " << cut << ", terminal " << forTerminal;
        }
    }
}

std::string repeated(std::string_view piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

// A text that is no longer needed becomes its bytes in its own storage; where it grows (many
// LF), the rest goes elsewhere. Either way the bytes are those of a text that stays.
TEST(Utf8, BytesInTheTextsOwnStorageAsFromACopy) {
    using tarnwort::utf8text::BytesFromUtf8;
    const std::string german = repeated("Grüße aus Köln, Ärger über Öl – Zeile\n", 3000);
    const std::string pieceEdge = std::string((1 << 15) - 1, 'a') + "\r\n" + german;
    for (const std::string& text : {german, std::string(200'000, '\n'),
                                    repeated("äöü", 40'000) + std::string(100'000, '\n') + "ü",
                                    "\xEF\xBB\xBF" + pieceEdge, repeated("\r\n\u240D\n", 30'000)}) {
        const std::string expected = BytesFromUtf8(std::string_view(text));
        EXPECT_EQ(BytesFromUtf8(std::string(text)), expected) << text.substr(0, 40);
    }
    EXPECT_EQ(BytesFromUtf8(std::string("a\nb\r\nc\u2028")), "a\r\nb\r\nc\r\n");
}

// A refusal names the same place from either: lines counted by LF, CR LF, U+2028 and U+2029;
// control pictures are characters like any other.
TEST(Utf8, RefusalNamesThePlace) {
    using tarnwort::utf8text::BytesFromUtf8;
    const std::string afterGrowth = std::string(100'000, '\n') + "abŁ";
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"a\u240D\u240A\u2028b\r\nxŁ",
         "Das Zeichen „Ł“ in Zeile 3, Spalte 2 gibt es im Zeichensatz Windows-1252 nicht."},
        {afterGrowth,
         "Das Zeichen „Ł“ in Zeile 100001, Spalte 3 gibt es im Zeichensatz Windows-1252 nicht."},
        {repeated("Köln\n", 20'000) + "\rŁ",
         "Das Zeichen „Ł“ in Zeile 20001, Spalte 2 gibt es im Zeichensatz Windows-1252 nicht."},
        {"\xEF\xBB\xBF"
         "ab\xFF",
         "Die Eingabe ist kein gültiges UTF-8 (Byte 6)."},
    };
    for (const auto& c : cases) {
        for (const bool own : {false, true}) {
            try {
                own ? BytesFromUtf8(std::string(c.text)) : BytesFromUtf8(std::string_view(c.text));
                ADD_FAILURE() << "not refused: " << c.message;
            } catch (const std::exception& e) {
                EXPECT_EQ(e.what(), c.message) << "own storage " << own;
            }
        }
    }
}

}  // namespace
