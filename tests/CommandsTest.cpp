// The encrypt and decrypt commands over the fake controls.
#include "ui/Commands.h"

#include "FakeControls.h"
#include "cipher/Cipher.h"
#include "text/CommandError.h"
#include "textblock/TextBlock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using tarnwort::Button1Click;
using tarnwort::Button2Click;
using tarnwort::TCommandError;
using tarnwort::fakes::TFakeForm;
using testing::ElementsAreArray;

// Both commands read the clock twice, so the elapsed time is one step of 2.7 s; the caption drops
// the fraction and shows 2 seconds, not 3.
const std::string kCaption = "Label4=Benötigte Zeit 00:00:02";  // the fake clock steps 2.7 s

// One run of a command: the three fields as they stand before it, and the whole log expected from
// it. Reads, writes, progress steps and clock calls share that one log, so a row fixes their order
// across the controls too.
struct OrderRow {
    const char* name;
    bool encrypt;
    std::string eingabe, ausgabe, key;
    std::vector<std::string> log;
};

class VisibleOrder : public testing::TestWithParam<OrderRow> {};

TEST_P(VisibleOrder, FollowsTheSteps) {
    const auto& r = GetParam();
    TFakeForm form(r.eingabe, r.ausgabe, r.key);
    (r.encrypt ? Button1Click : Button2Click)(form.controls());
    // The match is exact and in order: one extra read of a field or a repeated progress step fails
    // the row, even where the fields end up right.
    EXPECT_THAT(form.log.entries, ElementsAreArray(r.log));
}

// Taken from the cipher itself, so that the rows check when the result is written and not the
// cipher's arithmetic.
const std::string kAbcK = cipher::Encrypt("abc", "K");

// In the rows with text the destination is emptied once the range is set, the position then moves
// once per byte, and the full result is logged as one entry after the last step. For "abc" that
// gives Max=3, positions 1 to 3, the result, then the position back at 0 before the second clock
// call. An empty source skips the writes to the destination in both directions.
INSTANTIATE_TEST_SUITE_P(
    Commands, VisibleOrder,
    testing::Values(
        // The start time comes first; the re-encoding leaves the field untouched.
        OrderRow{"EncryptEmpty",
                 true,
                 "",
                 "alt",
                 "K",
                 {"clock", "Eingabe.get", "Schluessel.get", "Eingabe.get", "clock", kCaption}},
        OrderRow{"EncryptText",
                 true,
                 "abc",
                 "alt",
                 "K",
                 {"clock", "Eingabe.get", "Schluessel.get", "Eingabe.get", "Min=0", "Max=3",
                  "Position=0", "Ausgabe=", "Position=1", "Position=2", "Position=3",
                  "Ausgabe=" + kAbcK, "Position=0", "clock", kCaption}},
        // Decrypt takes the start time after reading, and sets the range also when empty. Its
        // source is read once: nothing can change it while the command runs.
        OrderRow{"DecryptEmpty",
                 false,
                 "alt",
                 "",
                 "K",
                 {"Ausgabe.get", "Schluessel.get", "clock", "Min=0", "Max=0", "Position=0", "clock",
                  kCaption}},
        OrderRow{"DecryptText",
                 false,
                 "alt",
                 kAbcK,
                 "K",
                 {"Ausgabe.get", "Schluessel.get", "clock", "Min=0", "Max=3", "Position=0",
                  "Eingabe=", "Position=1", "Position=2", "Position=3", "Eingabe=abc", "Position=0",
                  "clock", kCaption}}),
    [](const auto& info) { return std::string(info.param.name); });

// One run judged by the state it leaves, not by its steps. The source goes into Eingabe for an
// encrypt and into Ausgabe for a decrypt.
struct StateRow {
    const char* name;
    bool encrypt;
    std::string source;
    // 100 in a row means that the command left the range as the fake form had it.
    std::int32_t max;  // the range afterwards; the position is always 0
};

class StateAfterRun : public testing::TestWithParam<StateRow> {};

TEST_P(StateAfterRun, MatchesTheTable) {
    const auto& r = GetParam();
    const std::string key = "Gärtnerei";
    // Stands in the destination beforehand, so that a destination left alone can be told from one
    // that was emptied.
    const std::string other = "steht schon da";
    TFakeForm form(r.encrypt ? r.source : other, r.encrypt ? other : r.source, key);
    (r.encrypt ? Button1Click : Button2Click)(form.controls());

    const auto& source = r.encrypt ? form.Eingabe : form.Ausgabe;
    const auto& destination = r.encrypt ? form.Ausgabe : form.Eingabe;
    EXPECT_EQ(source.value(), r.source);
    const std::string produced =
        r.encrypt ? cipher::Encrypt(r.source, key) : cipher::Decrypt(r.source, key);
    // An empty source must not clear the other field: its text stays, although the run counts as
    // done and sets the caption.
    EXPECT_EQ(destination.value(), r.source.empty() ? other : produced);
    EXPECT_EQ(form.ProgressBar1.min(), 0);
    EXPECT_EQ(form.ProgressBar1.max(), r.max);
    EXPECT_EQ(form.ProgressBar1.position(), 0);
    // The position is back at 0 by now, so only the recorded peak shows that the bar went all the
    // way to n. For an empty source the peak is 0.
    EXPECT_EQ(form.ProgressBar1.peak, static_cast<std::int32_t>(r.source.size()));
    EXPECT_EQ(form.Label4.caption, "Benötigte Zeit 00:00:02");
}

// Line breaks and other controls are characters like any other; a source past 65535 runs the
// range and the position up to n.
INSTANTIATE_TEST_SUITE_P(
    Commands, StateAfterRun,
    testing::Values(StateRow{"EncryptEmptyKeepsRange", true, "", 100},
                    StateRow{"EncryptMultiLine", true, "Zeile 1\r\nZeile 2\r\n\tEnde\r\n", 25},
                    StateRow{"EncryptLong", true, std::string(70000, 'x'), 70000},
                    StateRow{"DecryptEmptySetsEmptyRange", false, "", 0},
                    StateRow{"DecryptMultiLine", false, "Zeile 1\r\nZeile 2\r\n", 18},
                    StateRow{"DecryptLong", false, std::string(70000, '\xA0'), 70000}),
    [](const auto& info) { return std::string(info.param.name); });

// The middle "Z]Z" becomes LF CR LF: a line feed alone, followed by a pair. If the field or the
// command turned the lone LF into CR LF, or dropped it, the decrypt would yield a different text.
TEST(Commands, LoneLineBreaksInTheCipherTextDecryptBack) {
    // Key "K": s = 80, so 'Z' encrypts to LF and ']' to CR.
    const std::string plain = "Zeile\r\nZ]Z\r\n]";
    TFakeForm form(plain, "", "K");
    Button1Click(form.controls());
    const std::string cipherText = form.Ausgabe.value();
    EXPECT_NE(cipherText.find("\n\r\n"), std::string::npos);
    // Emptied so that the plain text found afterwards can only come from the decrypt.
    form.Eingabe.setText("");
    Button2Click(form.controls());
    EXPECT_EQ(form.Eingabe.value(), plain);
    EXPECT_EQ(form.Ausgabe.value(), cipherText);
}

// A plain text whose cipher text under the key holds a whole, valid text block of other bytes:
// the decrypt of its own cipher text must not take that block.
std::string plainWhoseCipherTextHoldsABlock(const std::string& key) {
    // Works backwards: the wanted cipher text is put together first and then decrypted to get the
    // plain text that leads to it.
    const std::string cipherText =
        "Vorher\r\n" + textblock::Write("anderer Text", "\r\n") + "nachher";
    std::string plain = cipher::Decrypt(cipherText, key);
    // Not every byte survives a decrypt and encrypt under every key, so this confirms that the
    // plain text really leads to the block. It is an EXPECT because an ASSERT cannot be used in a
    // function that returns a value.
    EXPECT_EQ(cipher::Encrypt(plain, key), cipherText);
    return plain;
}

// The same bytes in Ausgabe are read in two ways, depending on how they got there: written by the
// encrypt they are cipher text from end to end, typed in they are searched for a block.
TEST(Commands, EncryptOutputIsNeverReadAsATextBlock) {
    const std::string plain = plainWhoseCipherTextHoldsABlock("Wiesen");
    TFakeForm form(plain, "", "Wiesen");
    Button1Click(form.controls());
    form.Eingabe.setText("");
    Button2Click(form.controls());
    EXPECT_EQ(form.Eingabe.value(), plain);

    // The same text typed or pasted in is read as the block it holds.
    form.Ausgabe.type(form.Ausgabe.value());
    // Now just the block's content is decrypted; "Vorher" and "nachher" around it play no part.
    Button2Click(form.controls());
    EXPECT_EQ(form.Eingabe.value(), cipher::Decrypt("anderer Text", "Wiesen"));
}

TEST(Commands, RoundTripRestoresThePlainText) {
    std::string allBytes;
    // 0 and 255 are left out because some keys cannot bring them back; with key 0x01 the encrypt
    // refuses both (see the lossy rows of Refusals).
    for (int b = 1; b <= 254; ++b) {
        allBytes.push_back(static_cast<char>(b));
    }
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Hallo Welt", "Wolke"},         {"Grüße aus Köln\r\nZweite Zeile", "Gärtnerei"},
        {allBytes, "Sonnenblumenfeld7"}, {allBytes + allBytes, "T"},
        {"Ein Zeichen", "\xFF"},
    };
    for (const auto& [plain, key] : cases) {
        TFakeForm form(plain, "", key);
        Button1Click(form.controls());
        // A different text, so that a decrypt that did nothing would be noticed.
        form.Eingabe.setText("etwas anderes");
        Button2Click(form.controls());
        EXPECT_EQ(form.Eingabe.value(), plain) << "key " << key;
    }
}

TEST(Commands, ByteZeroInTheCipherTextIsKept) {
    // Key 0xFE: s = 255, so byte 1 encrypts to 0.
    TFakeForm form("\x01\x02\x01", "", "\xFE");
    Button1Click(form.controls());
    // The length is given because the literal starts with a zero byte and would otherwise make an
    // empty string.
    EXPECT_EQ(form.Ausgabe.value(), std::string("\0\x01\0", 3));
    Button2Click(form.controls());
    EXPECT_EQ(form.Eingabe.value(), "\x01\x02\x01");
}

// A run that must be refused, with the exact message. The source is placed as in StateRow; the
// opposite field gets a fixed word.
struct RefusalRow {
    const char* name;
    bool encrypt;
    std::string source, key;
    std::string message;
};

// A refusal comes before the first write, so the user keeps both fields, the progress bar and the
// caption as they were.
class Refusals : public testing::TestWithParam<RefusalRow> {};

TEST_P(Refusals, ChangeNothing) {
    const auto& r = GetParam();
    TFakeForm form(r.encrypt ? r.source : "links", r.encrypt ? "rechts" : r.source, r.key);
    // Caption and position get values that no run leaves behind, so that even a reset to the usual
    // end state would show.
    form.Label4.caption = "vorher";
    form.ProgressBar1.setPosition(40);
    // Drops what the preparation itself logged; from here on the log holds the command's steps
    // alone.
    form.log.entries.clear();
    try {
        (r.encrypt ? Button1Click : Button2Click)(form.controls());
        // FAIL also leaves the test, so the checks below run only after a refusal. An exception of
        // another type is not caught here and fails the test as well.
        FAIL() << "no refusal";
    } catch (const TCommandError& e) {
        EXPECT_EQ(std::string(e.what()), r.message);
    }
    for (const auto& entry : form.log.entries) {
        // Reading the clock and the fields is allowed before a refusal; an entry of any other kind
        // would be a write.
        EXPECT_TRUE(entry == "clock" || entry.ends_with(".get")) << entry;
    }
    EXPECT_EQ(form.Eingabe.value(), r.encrypt ? r.source : "links");
    EXPECT_EQ(form.Ausgabe.value(), r.encrypt ? "rechts" : r.source);
    EXPECT_EQ(form.ProgressBar1.max(), 100);
    EXPECT_EQ(form.ProgressBar1.position(), 40);
    EXPECT_EQ(form.Label4.caption, "vorher");
}

INSTANTIATE_TEST_SUITE_P(
    Commands, Refusals,
    testing::Values(
        RefusalRow{"EncryptEmptyKey", true, "Text", "", "Bitte einen Schlüssel eingeben."},
        RefusalRow{"DecryptEmptyKey", false, "Text", "", "Bitte einen Schlüssel eingeben."},
        // Key 0x01: s = 2, so 255 would come back as 1.
        RefusalRow{"LossyByte255", true, "ab\r\ncdefgh\xFF", "\x01",
                   "Das Zeichen „ÿ“ in Zeile 2, Spalte 7 lässt sich mit diesem Schlüssel nicht "
                   "verlustfrei verschlüsseln."},
        RefusalRow{"LossyByte0", true, std::string("x\0", 2), "\x01",
                   "Das Zeichen „␀“ in Zeile 1, Spalte 2 lässt sich mit diesem Schlüssel nicht "
                   "verlustfrei verschlüsseln."}),
    [](const auto& info) { return std::string(info.param.name); });

// The source is looked at before the key: the same empty key is refused as soon as there is text
// to work on.
TEST(Commands, EmptySourceNeedsNoKey) {
    TFakeForm form("", "", "");
    Button1Click(form.controls());
    Button2Click(form.controls());
    EXPECT_EQ(form.Label4.caption, "Benötigte Zeit 00:00:02");
}

// There is no rollback: the destination keeps the part already produced, and its old content is
// gone. The caption is set only at the end, so it still shows the earlier text.
TEST(Commands, FailurePartWayLeavesWhatWasDone) {
    for (const bool encrypt : {true, false}) {
        const std::string source = "0123456789";
        TFakeForm form(encrypt ? source : "links", encrypt ? "rechts" : source, "Wolke");
        form.Label4.caption = "vorher";
        // Each byte is appended before the bar moves, so a failure at position 4 leaves four bytes
        // written and the bar at 3.
        form.ProgressBar1.failAtPosition = 4;
        EXPECT_THROW((encrypt ? Button1Click : Button2Click)(form.controls()), std::runtime_error);
        const std::string produced =
            encrypt ? cipher::Encrypt(source, "Wolke") : cipher::Decrypt(source, "Wolke");
        // Four bytes were appended; the fourth step of the progress bar failed.
        EXPECT_EQ((encrypt ? form.Ausgabe : form.Eingabe).value(), produced.substr(0, 4));
        EXPECT_EQ((encrypt ? form.Eingabe : form.Ausgabe).value(), source);
        EXPECT_EQ(form.ProgressBar1.max(), 10);
        EXPECT_EQ(form.ProgressBar1.position(), 3);
        EXPECT_EQ(form.Label4.caption, "vorher");
    }
}

// Here the first write to the destination fails, before its old text is cleared. The range was set
// before that, so it already shows the 8 bytes of "Klartext".
TEST(Commands, FailingDestinationLeavesTheSourceAndLabel) {
    TFakeForm form("Klartext", "rechts", "Wolke");
    form.Ausgabe.failOnSet = true;
    EXPECT_THROW(Button1Click(form.controls()), std::bad_alloc);
    EXPECT_EQ(form.Eingabe.value(), "Klartext");
    EXPECT_EQ(form.Ausgabe.value(), "rechts");
    EXPECT_EQ(form.ProgressBar1.max(), 8);
    EXPECT_EQ(form.Label4.caption, "");
}

}  // namespace
