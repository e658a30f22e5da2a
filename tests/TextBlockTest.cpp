// The text block: its exact form, what reading tolerates, and what it refuses.
#include "textblock/TextBlock.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using textblock::Read;
using textblock::TBlockError;
using textblock::Write;

// Checks the armour of a text block: Base64 lines between a BEGIN and an END line, closed by a
// CRC-24 line. Write and TArmorWriter produce it; Read, Take, Find and TStandingBlock take it
// apart. The tests first pin down the exact output, then the round trip, then feed the readers one
// block altered the way mail programs alter it, and last blocks that must be refused. A
// TStandingBlock works on the caller's text instead of a copy, so that text has to outlive it, and
// changes to it are noticed.
TEST(TextBlock, Crc24CheckValue) {
    EXPECT_EQ(textblock::Crc24("123456789"), 0x21CF02u);  // CRC-24/OPENPGP check value
    // With no input the checksum is its start value. The bytes B7 04 CE are "twTO" in Base64, the
    // checksum line of the empty block below.
    EXPECT_EQ(textblock::Crc24(""), 0xB704CEu);
}

TEST(TextBlock, WritesTheExactForm) {
    EXPECT_EQ(Write("Hallo"),
              "-----BEGIN TARNWORT-----\nSGFsbG8=\n=yFcE\n-----END TARNWORT-----\n");
    // An empty text has no body line at all: the checksum follows the BEGIN line directly.
    EXPECT_EQ(Write("", "\r\n"), "-----BEGIN TARNWORT-----\r\n=twTO\r\n-----END TARNWORT-----\r\n");
    const std::string block = Write(std::string(100, 'x'));
    std::vector<std::size_t> lengths;
    for (std::size_t pos = 0, end; (end = block.find('\n', pos)) != std::string::npos;
         pos = end + 1) {
        lengths.push_back(end - pos);
    }
    // 64 characters carry 48 bytes, so 100 bytes make two full lines and 4 bytes over, which take
    // 8 characters with padding. The 5 is "=" with four checksum characters; 24 and 22 are the
    // BEGIN and END lines.
    EXPECT_EQ(lengths, (std::vector<std::size_t>{24, 64, 64, 8, 5, 22}));
}

TEST(TextBlock, RoundTripsAnyBytes) {
    std::mt19937 rng(3);
    // The sizes pass through every remainder of 3, and so every padding, and across six ends of a
    // 48-byte line.
    for (std::size_t size = 0; size < 300; ++size) {
        std::string bytes(size, '\0');
        for (char& c : bytes) {
            c = static_cast<char>(rng() % 256);
        }
        ASSERT_EQ(Read(Write(bytes)), bytes);
        ASSERT_EQ(Read(Write(bytes, "\r\n")), bytes);
    }
    // Lines of nothing but "A" (zero bytes) and "/" (0xFF), whole and in part.
    for (const char fill : {'\0', '\xFF'}) {
        // 48 and 96 fill their lines exactly, 49 leaves one byte and thus two pads on a new line,
        // and 51 leaves a whole group without padding.
        for (const std::size_t size : {3, 48, 49, 51, 96, 100}) {
            const std::string bytes(size, fill);
            ASSERT_EQ(Read(Write(bytes)), bytes) << size;
        }
    }
}

// Written as the bytes come, in pieces of any size, a block is the one written whole: lines
// begun in one piece end in the next, and the checksum covers every piece.
TEST(TextBlock, WriterInPiecesWritesTheSameBlock) {
    std::mt19937 rng(5);
    std::string bytes(300'000, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(rng() % 256);
    }
    // 47 and 49 shift the piece boundaries against the 48-byte lines, so that a line is cut at
    // changing places; 48 keeps them aligned.
    for (const std::size_t piece : {1, 47, 48, 49, 8192, 300'000}) {
        // Single bytes are added for the first 500 only: ten full lines and 20 bytes of an
        // eleventh.
        const std::string_view some =
            std::string_view(bytes).substr(0, piece == 1 ? 500 : bytes.size());
        std::string written;
        std::size_t puts = 0;
        textblock::TArmorWriter writer(textblock::TKind::Simple, "\r\n", [&](std::string_view p) {
            written.append(p);
            ++puts;
        });
        for (std::size_t at = 0; at < some.size(); at += piece) {
            writer.add(some.substr(at, piece));
        }
        // Must come before the comparison: until then the end of the block has not been passed on.
        writer.finish();
        EXPECT_EQ(written, Write(some, "\r\n")) << "pieces of " << piece;
        // The size divided by kPieceSize, rounded up: the writer has to gather small adds into
        // full pieces, and only the last may be shorter. Two full pieces and one byte over make
        // three calls.
        EXPECT_EQ(puts, (written.size() + textblock::TArmorWriter::kPieceSize - 1) /
                            textblock::TArmorWriter::kPieceSize)
            << "pieces of " << piece;
    }
}

TEST(TextBlock, NoBlockInTheText) {
    // Without a BEGIN line there is nothing to refuse, so the answer is nullopt and not an
    // exception.
    EXPECT_EQ(Read("Nur ein Brief ohne Block.\n"), std::nullopt);
    EXPECT_EQ(Read(""), std::nullopt);
}

// The name becomes part of the test's name, where GoogleTest allows no blanks or punctuation.
struct MangledRow {
    const char* name;
    std::string text;
};

class Tolerates : public testing::TestWithParam<MangledRow> {};

// Contains a control byte and bytes above 0x7F. Its 52 bytes give 72 characters of Base64 ending
// in "==", so the rewrapped forms also have padding to cope with.
const std::string kBytes = "Geheimtext \x01\xA0\xFF mit allem, was ein Block tragen muss.";

// The bytes that a block read where it stands gives, asked for whole.
std::string standingBytes(std::string_view text) {
    const auto block = textblock::TStandingBlock::Find(text);
    if (!block) {
        // ADD_FAILURE and a return, because the ASSERT macros cannot be used in a function that
        // returns a value.
        ADD_FAILURE() << "no block";
        return {};
    }
    std::string bytes;
    block->read(0, block->size(), [&](std::string_view piece) { bytes.append(piece); });
    return bytes;
}

TEST_P(Tolerates, WhatMailAndChatDo) {
    EXPECT_EQ(Read(GetParam().text), kBytes);
    // Also where the block takes the text's own storage, and where it is read as it stands.
    const auto taken = textblock::Take(std::string(GetParam().text));
    // Stops the test here if nothing was found, since the next line looks into the optional.
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(taken->bytes, kBytes);
    EXPECT_EQ(standingBytes(GetParam().text), kBytes);
}

std::string mangle(std::string_view block, const std::function<std::string(std::string)>& line) {
    std::string out;
    std::size_t pos = 0;
    // The callback gets each line without its "\n" and decides what follows it; returning the line
    // bare joins it to the next. Text after the last "\n" is dropped, which loses nothing in a
    // block that ends with one.
    for (std::size_t end; (end = block.find('\n', pos)) != std::string::npos; pos = end + 1) {
        out += line(std::string(block.substr(pos, end - pos)));
    }
    return out;
}

// The block of kBytes: body lines, then "=crc".
const std::string kBlock = Write(kBytes);

std::string rewrapped(std::size_t width) {
    // Joins body and checksum into one run of 77 characters without the marker lines. The new cuts
    // ignore where the checksum starts: at width 4 its "=" and first three characters fill one
    // line and the fourth stands alone on the next.
    const std::string body =
        mangle(kBlock, [](std::string l) { return l.starts_with("-----") ? std::string() : l; });
    std::string out = "-----BEGIN TARNWORT-----\n";
    for (std::size_t i = 0; i < body.size(); i += width) {
        out += body.substr(i, width) + "\n";
    }
    return out + "-----END TARNWORT-----\n";
}

INSTANTIATE_TEST_SUITE_P(
    TextBlock, Tolerates,
    testing::Values(
        MangledRow{"AsWritten", kBlock},
        MangledRow{"CrLf", mangle(kBlock, [](std::string l) { return l + "\r\n"; })},
        MangledRow{"LoneCr", mangle(kBlock, [](std::string l) { return l + "\r"; })},
        MangledRow{"BlanksAtBothEnds",
                   mangle(kBlock, [](std::string l) { return "  \t" + l + " \n"; })},
        MangledRow{"BeginInsideALineBefore", "Siehe -----BEGIN TARNWORT----- unten:\n" + kBlock},
        MangledRow{"MailAround", "Hallo Anna,\nhier der Text:\n\n" + kBlock + "\nGruß\nBen\n"},
        MangledRow{"Quoted", mangle(kBlock, [](std::string l) { return "> " + l + "\n"; })},
        MangledRow{"QuotedTwice", mangle(kBlock, [](std::string l) { return ">> " + l + "\n"; })},
        MangledRow{"QuotedSpaced", mangle(kBlock, [](std::string l) { return "> > " + l + "\n"; })},
        MangledRow{"EmptyLinesInside", mangle(kBlock, [](std::string l) { return l + "\n\n"; })},
        MangledRow{"RewrappedNarrow", rewrapped(7)}, MangledRow{"RewrappedFour", rewrapped(4)},
        MangledRow{"QuotedRewrappedFour",
                   mangle(rewrapped(4), [](std::string l) { return "> " + l + "\n"; })},
        MangledRow{"RewrappedOneLine", rewrapped(1000)},
        MangledRow{"JoinedWithBlanks", mangle(kBlock,
                                              [](std::string l) {
                                                  // The marker lines keep a line of their own, while
                                                  // body and checksum end up on one line with blanks
                                                  // between them.
                                                  return l.starts_with("-----") ? "\n" + l + "\n"
                                                                                : l + " ";
                                              })}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextBlock, EmptyCipherTextIsAValidBlock) {
    // An empty string, not nullopt: a block without content is told apart from no block.
    EXPECT_EQ(Read(Write("")), "");
    EXPECT_EQ(standingBytes(Write("")), "");
}

// A large block read where it stands gives, for any stretch of its bytes, what the block read
// whole gives: across the stretches its text is read in, and into the padding's bytes at the
// end, whatever the lines look like.
TEST(StandingBlock, GivesEveryStretchOfTheBytes) {
    std::mt19937 rng(11);
    // 400,001 is 3 times 133,333 plus 2, so the last group holds two bytes and one pad.
    std::string bytes(400'001, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(rng() % 256);
    }
    const std::string block = Write(bytes);
    const std::string body =
        mangle(block, [](std::string l) { return l.starts_with("-----") ? std::string() : l; });
    // Puts mail text before the block, cuts its body to the given width and appends the unchanged
    // block, so these texts hold two blocks and the first one must be read.
    const auto wrapped = [&](std::size_t width, const std::string& before) {
        std::string out = "Hallo,\r\n-----BEGIN TARNWORT-----\r\n";
        for (std::size_t i = 0; i < body.size(); i += width) {
            out += before + body.substr(i, width) + "\r\n";
        }
        return out + "-----END TARNWORT-----\r\nGruß\r\n" + block;
    };
    for (const std::string& text :
         {block, wrapped(76, ""), wrapped(7, "> "), wrapped(body.size(), "  ")}) {
        const auto standing = textblock::TStandingBlock::Find(text);
        ASSERT_TRUE(standing.has_value());
        ASSERT_EQ(standing->size(), bytes.size());
        EXPECT_EQ(standing->count(), text == block ? 1u : 2u);
        const std::size_t n = bytes.size();
        // Besides the whole: empty stretches at both ends, the two bytes of the padded last group
        // together and by halves, and two bytes on either side of offset 65,536.
        std::vector<std::pair<std::size_t, std::size_t>> asked = {
            {0, n}, {0, 0}, {n, 0}, {n - 1, 1}, {n - 2, 2}, {65535, 2}, {0, 1}};
        for (int i = 0; i < 30; ++i) {
            const std::size_t first = rng() % n;
            // The count runs from 0 to n - first, so no stretch reaches past the end.
            asked.emplace_back(first, rng() % (n - first + 1));
        }
        for (const auto& [first, count] : asked) {
            std::string got;
            standing->read(first, count, [&](std::string_view piece) {
                // A receiver may count on pieces of at most 64 KiB, however much was asked for.
                EXPECT_LE(piece.size(), std::size_t{1} << 16);
                got.append(piece);
            });
            ASSERT_EQ(got, bytes.substr(first, count)) << first << "+" << count;
        }
    }
}

// A stretch of the text changed after the block was found is refused when its bytes are asked
// for again, also where the change still reads as a block; the other stretches still read.
TEST(StandingBlock, ChangedTextIsRefused) {
    std::string bytes(300'000, 'x');
    for (const bool base64 : {true, false}) {
        std::string text = Write(bytes);
        const auto standing = textblock::TStandingBlock::Find(text);
        ASSERT_TRUE(standing.has_value());
        // Hits the third character of an "eHh4" group, as the body repeats "xxx". "eHQ4" is still
        // good Base64, while "*" is not; both must be refused.
        text[text.size() / 2] = base64 ? 'Q' : '*';
        std::string start;
        // The change lies near byte 150,000, far from these first 1000, which must still come out
        // right.
        standing->read(0, 1000, [&](std::string_view piece) { start.append(piece); });
        EXPECT_EQ(start, bytes.substr(0, 1000));
        try {
            standing->read(0, bytes.size(), [](std::string_view) {});
            FAIL() << "read a changed text";
        } catch (const tarnwort::TCommandError& e) {
            EXPECT_STREQ(e.what(), "Die Eingabe hat sich geändert, während sie gelesen wurde.");
        }
    }
}

struct RefusalRow {
    const char* name;
    std::string text;
    std::string message;
};

class Refuses : public testing::TestWithParam<RefusalRow> {};

TEST_P(Refuses, DamagedBlocks) {
    // Find, Take and TStandingBlock::Find must refuse with the same words. The standing block does
    // so when it is found, before any bytes are asked for.
    for (const int way : {0, 1, 2}) {
        try {
            if (way == 0) {
                textblock::Find(GetParam().text);
            } else if (way == 1) {
                textblock::Take(std::string(GetParam().text));
            } else {
                textblock::TStandingBlock::Find(GetParam().text);
            }
            // FAIL leaves the test, so the remaining ways are not tried after one accepts the
            // block.
            FAIL() << "accepted by way " << way;
        } catch (const TBlockError& e) {
            EXPECT_EQ(std::string(e.what()), GetParam().message);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    TextBlock, Refuses,
    testing::Values(
        RefusalRow{"NoEndLine", "-----BEGIN TARNWORT-----\nSGFsbG8=\n=yFcE\n",
                   "Der Textblock ist unvollständig: die Zeile „-----END TARNWORT-----“ fehlt."},
        // Found by fuzzing: the BEGIN line at the very end of the text.
        RefusalRow{"BeginLineAtTheEnd", "-----BEGIN TARNWORT-----",
                   "Der Textblock ist unvollständig: die Zeile „-----END TARNWORT-----“ fehlt."},
        RefusalRow{"CharacterOutsideBase64",
                   "-----BEGIN TARNWORT-----\nSGFs*bG8=\n=yFcE\n-----END TARNWORT-----\n",
                   "Der Textblock enthält in Zeile 2 ein Zeichen, das es in Base64 nicht gibt."},
        RefusalRow{"CharacterOutsideBase64AfterMail",
                   "Hallo\r\n\r\n-----BEGIN TARNWORT-----\r\nSGFs\xA0"
                   "bG8=\r\n=yFcE\r\n"
                   "-----END TARNWORT-----\r\n",
                   "Der Textblock enthält in Zeile 4 ein Zeichen, das es in Base64 nicht gibt."},
        RefusalRow{"WrongPadding",
                   "-----BEGIN TARNWORT-----\nSGFsbG8\n=yFcE\n-----END TARNWORT-----\n",
                   "Der Textblock ist beschädigt (falsche Auffüllung mit „=“)."},
        // Bits left over before the padding must be zero: "QUI=" is "AB", "QUJ=" is no block.
        RefusalRow{"BitsBeforeOnePad",
                   "-----BEGIN TARNWORT-----\nQUJ=\n=TkUc\n-----END TARNWORT-----\n",
                   "Der Textblock ist beschädigt (falsche Auffüllung mit „=“)."},
        RefusalRow{"BitsBeforeTwoPads",
                   "-----BEGIN TARNWORT-----\nQR==\n=/ob6\n-----END TARNWORT-----\n",
                   "Der Textblock ist beschädigt (falsche Auffüllung mit „=“)."},
        RefusalRow{"PaddingInside",
                   "-----BEGIN TARNWORT-----\nSG=sbG8=\n=yFcE\n-----END TARNWORT-----\n",
                   "Der Textblock ist beschädigt (falsche Auffüllung mit „=“)."},
        RefusalRow{"ChecksumMismatch",
                   "-----BEGIN TARNWORT-----\nSGFsbG4=\n=yFcE\n-----END TARNWORT-----\n",
                   "Der Textblock ist beschädigt (Prüfsumme stimmt nicht)."},
        RefusalRow{"ChecksumMissing",
                   "-----BEGIN TARNWORT-----\nSGFsbG8=\n-----END TARNWORT-----\n",
                   "Der Textblock ist beschädigt (Prüfsumme fehlt)."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
