// UTF-8 conversion of captions, messages and command-line text.
#include "text/CommandError.h"
#include "text/Utf8.h"
#include "text/Utf8Text.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <tuple>

namespace {

namespace utf8 = tarnwort::utf8;
using tarnwort::utf8text::Available;
using tarnwort::utf8text::BytesFromUtf8By;
using tarnwort::utf8text::TPath;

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
    // The bytes close behind what is read, at a piece's end, one byte short of it: the byte
    // written two places before (â is E2, the lead byte of „) is not taken for the text's.
    for (std::size_t length = (1 << 15) - 16; length < (1 << 15) + 48; ++length) {
        const std::string text = std::string(length, 'a') + "â" + repeated("Zeile\n", 100);
        ASSERT_EQ(BytesFromUtf8(std::string(text)), BytesFromUtf8(std::string_view(text)))
            << length;
    }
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
        {"\nŁ", "Das Zeichen „Ł“ in Zeile 2, Spalte 1 gibt es im Zeichensatz Windows-1252 nicht."},
        {"\r\nab\r\nŁ",
         "Das Zeichen „Ł“ in Zeile 3, Spalte 1 gibt es im Zeichensatz Windows-1252 nicht."},
        {"a\rb\rŁ",  // a lone CR breaks no line: it is a character (␍)
         "Das Zeichen „Ł“ in Zeile 1, Spalte 5 gibt es im Zeichensatz Windows-1252 nicht."},
        {"Zeile\n\rŁ",
         "Das Zeichen „Ł“ in Zeile 2, Spalte 2 gibt es im Zeichensatz Windows-1252 nicht."},
        // The last three-byte forms around the surrogates: U+D7FF is a character, U+DFFF is not
        // UTF-8, nor are the overlong and the cut forms.
        {"ab\xED\x9F\xBF",
         "Das Zeichen „\xED\x9F\xBF“ in Zeile 1, Spalte 3 gibt es im Zeichensatz Windows-1252 "
         "nicht."},
        {"ab\xED\xBF\xBF", "Die Eingabe ist kein gültiges UTF-8 (Byte 3)."},
        {"ab\xEF\xBF\xBF",
         "Das Zeichen „\xEF\xBF\xBF“ in Zeile 1, Spalte 3 gibt es im Zeichensatz Windows-1252 "
         "nicht."},
        {"ab\xE0\x9F\xBF", "Die Eingabe ist kein gültiges UTF-8 (Byte 3)."},
        {"ab\xC3", "Die Eingabe ist kein gültiges UTF-8 (Byte 3)."},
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
        for (const TPath path : {TPath::Portable, TPath::Avx2, TPath::Avx512}) {
            if (!Available(path)) {
                continue;
            }
            try {
                BytesFromUtf8By(path, c.text);
                ADD_FAILURE() << "not refused by way " << int(path) << ": " << c.message;
            } catch (const std::exception& e) {
                EXPECT_EQ(e.what(), c.message) << "way " << int(path);
            }
        }
        try {
            const tarnwort::utf8text::TUtf8Bytes measured(c.text);
            ADD_FAILURE() << "not refused when measured: " << c.message;
        } catch (const std::exception& e) {
            EXPECT_EQ(e.what(), c.message) << "measured";
        }
    }
}

// A text that is read where it stands gives, stretch by stretch, the bytes of the whole: across
// the edges of its pieces, a CR LF, a byte-order mark, and from any first byte.
TEST(Utf8, StretchesOfATextThatStaysAsItsBytes) {
    using tarnwort::utf8text::TUtf8Bytes;
    std::string text = "\xEF\xBB\xBF" + repeated("„Grüße“, sagte sie – 12 € … ß\r\nZeile\n", 9000);
    const std::string whole = tarnwort::utf8text::BytesFromUtf8(std::string_view(text));
    const TUtf8Bytes bytes(text);
    ASSERT_EQ(bytes.size(), whole.size());
    EXPECT_FALSE(bytes.holdsZeroOr255());
    std::mt19937 random(2026);
    std::vector<std::pair<std::size_t, std::size_t>> stretches = {
        {0, whole.size()}, {0, 1}, {whole.size() - 1, 1}, {32767, 2}, {1, 0}};
    for (int i = 0; i < 40; ++i) {
        const std::size_t first = random() % whole.size();
        stretches.emplace_back(first, random() % (whole.size() - first + 1));
    }
    for (const auto& [first, count] : stretches) {
        std::string read;
        bytes.read(first, count, [&read](std::string_view piece) { read += piece; });
        ASSERT_EQ(read, whole.substr(first, count)) << first << " " << count;
    }
    // A 0 or a 255 among the bytes, in the lanes' stretches and outside them.
    const std::string middle = text.substr(3, 5000);
    for (const std::string& lossy :
         {std::string("ab\0c", 4), std::string("ÿ"), middle + "ÿ" + middle,
          middle + std::string(1, '\0') + middle}) {
        EXPECT_TRUE(TUtf8Bytes(lossy).holdsZeroOr255()) << lossy.size();
    }
    // A text changed after it was measured is refused where it no longer gives its bytes, and
    // where it still reads well and gives as many: what comes out is what was measured or
    // nothing.
    for (const auto& [at, change] :
         std::initializer_list<std::pair<std::size_t, std::string>>{{text.size() / 2, "Ł"},
                                                                    {text.size() / 2, "xy"},
                                                                    {text.size() - 3, "ab"},
                                                                    {10, std::string(2, '\0')}}) {
        std::string changed = text;
        const TUtf8Bytes measured(changed);
        changed.replace(at, change.size(), change);
        ASSERT_EQ(changed.size(), text.size());
        EXPECT_THROW(measured.read(0, whole.size(), [](std::string_view) {}),
                     tarnwort::TCommandError)
            << at;
    }
    // One byte changed for another of its kind, at each edge of the stretches that are read;
    // and in a stretch too long to be copied (a run of CRs), which is read where it stands.
    const std::string plain(3 * 65536 + 10, 'a');
    const std::string returns = std::string(70000, '\r') + plain;
    ASSERT_EQ(TUtf8Bytes(returns).size(), returns.size());
    for (const auto& [original, at, to] :
         std::initializer_list<std::tuple<const std::string&, std::size_t, char>>{
             {plain, 0, 'b'},
             {plain, 65535, 'b'},
             {plain, 65536, 'b'},
             {plain, 2 * 65536 - 1, 'b'},
             {plain, plain.size() - 1, 'b'},
             {returns, 0, '\n'},
             {returns, 69999, '\n'},
             {returns, 70000, 'b'}}) {
        std::string changed = original;
        const TUtf8Bytes measured(changed);
        changed[at] = to;
        EXPECT_THROW(measured.read(0, original.size(), [](std::string_view) {}),
                     tarnwort::TCommandError)
            << at;
    }
}

// A text that ends where its memory ends (a mapped file of a page's size) ends there for every
// reader: a character cut by the end is refused, not read on into the next page.
TEST(Utf8, ACutCharacterAtTheEndOfTheMemoryIsRefused) {
    const long page = ::sysconf(_SC_PAGESIZE);
    const auto size = static_cast<std::size_t>(page);
    void* pages =
        ::mmap(nullptr, 2 * size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    char* memory = static_cast<char*>(pages);
    ASSERT_EQ(::mprotect(memory + size, size, PROT_NONE), 0);
    for (const char lead : {'\xC2', '\xC3', '\xE2'}) {
        for (const std::size_t length : {std::size_t(1), std::size_t(31), std::size_t(33), size}) {
            std::memset(memory + size - length, 'a', length);
            memory[size - 1] = lead;
            const std::string_view text(memory + size - length, length);
            const std::string message =
                "Die Eingabe ist kein gültiges UTF-8 (Byte " + std::to_string(length) + ").";
            for (const TPath path : {TPath::Portable, TPath::Avx2, TPath::Avx512}) {
                if (Available(path)) {
                    try {
                        BytesFromUtf8By(path, text);
                        ADD_FAILURE() << "not refused: " << length << " way " << int(path);
                    } catch (const std::exception& e) {
                        EXPECT_EQ(e.what(), message) << length << " way " << int(path);
                    }
                }
            }
            try {
                const tarnwort::utf8text::TUtf8Bytes measured(text);
                ADD_FAILURE() << "not refused when measured: " << length;
            } catch (const std::exception& e) {
                EXPECT_EQ(e.what(), message) << length << " measured";
            }
        }
    }
    ::munmap(pages, 2 * size);
}

// The field rule, character by character, from an independent statement of it: each row is a
// character (UTF-8) and the bytes it stands for, inside a text of more than 8 bytes that does
// not end in a line feed (so that the word-at-a-time path meets the text's end), and back.
TEST(Utf8, EachCharacterAsTheRuleSays) {
    using tarnwort::utf8text::BytesFromUtf8;
    using tarnwort::utf8text::ShownUtf8;
    const struct {
        const char* name;
        std::string character;
        std::string bytes;
        std::string shown;  // how the bytes are shown again
    } rows[] = {
        {"ASCII", "a", "a", "a"},
        {"euro, Windows-1252's 0x80", "€", "\x80", "€"},
        {"y with diaeresis, 0xFF", "ÿ", "\xFF", "ÿ"},
        {"C1 control without a character", "\u0081", "\x81", "\u0081"},
        {"first control picture", "\u2400", std::string(1, '\0'), "\u2400"},
        {"last control picture of a C0 byte", "\u241F", "\x1F", "\u241F"},
        {"picture of DEL", "\u2421", "\x7F", "\u2421"},
        {"raw control", "\x01", "\x01", "\u2401"},
        {"tab", "\t", "\t", "\t"},
        {"line feed", "\n", "\r\n", "\n"},
        {"CR LF", "\r\n", "\r\n", "\n"},
        {"lone CR", "\r", "\r", "\u240D"},
        {"lone CR before CR LF", "\r\r\n", "\r\r\n", "\u240D\n"},
        {"lone CR after CR LF", "\r\n\r", "\r\n\r", "\n\u240D"},
        {"picture of LF", "\u240A", "\n", "\u240A"},
    };
    for (const auto& r : rows) {
        for (const std::string& before : {std::string("Vorspann "), std::string()}) {
            const std::string text = before + r.character + "Ende";
            const std::string bytes = before + r.bytes + "Ende";
            EXPECT_EQ(BytesFromUtf8(std::string_view(text)), bytes) << r.name;
            EXPECT_EQ(BytesFromUtf8(std::string(text)), bytes) << r.name;
            EXPECT_EQ(ShownUtf8(bytes), before + r.shown + "Ende") << r.name;
        }
    }
    // Outside Windows-1252 and its control pictures: refused by name, beyond the BMP too.
    for (const std::string character : {"\u2420", "\U00010000", "\U0001F600"}) {
        const std::string text = "Vorspann " + character + "Ende";
        for (const bool own : {false, true}) {
            try {
                own ? BytesFromUtf8(std::string(text)) : BytesFromUtf8(std::string_view(text));
                ADD_FAILURE() << "not refused: " << character;
            } catch (const std::exception& e) {
                EXPECT_EQ(e.what(), "Das Zeichen „" + character +
                                        "“ in Zeile 1, Spalte 10 gibt es im Zeichensatz "
                                        "Windows-1252 nicht.");
            }
        }
    }
}

}  // namespace
