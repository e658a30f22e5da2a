// The page's messages in English: every message that the engine gives comes from the catalogue,
// with the varying parts in their places and the next step after a refusal.
#include "app/Catalogue.h"
#include "app/FailureText.h"
#include "text/CommandError.h"
#include "web/Engine.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <typeinfo>

namespace {

using tarnwort::Said;
using tarnwort::TLanguage;

// A whole text block that opens with the key "Schlüssel" used below. It ends with a line break, so
// two copies joined together still have each BEGIN line on a line of its own.
constexpr const char* kHallo =
    "-----BEGIN TARNWORT-----\n8PoD+m4=\n=FvPD\n-----END TARNWORT-----\n";

// A copy of what the engine answered, which stays valid after the engine's result is freed.
struct TAnswer {
    int kind;
    std::string message;
    std::string next;
    std::string field;
};

// Runs one command in the given language. `other` is the content of the plain text's field and
// matters only for a decrypt, which may find the block there.
TAnswer run(bool english, bool decrypting, const std::string& text, const std::string& key,
            const std::string& other = "") {
    // The language is a setting of the whole engine, not of one call, so it is set before the
    // command and put back to German below; otherwise it would carry over into later tests.
    tw_language(english ? 1 : 0);
    TWebResult* r = decrypting
                        ? tw_decrypt(text.data(), int(text.size()), other.data(), int(other.size()),
                                     key.data(), int(key.size()))
                        : tw_encrypt(text.data(), int(text.size()), key.data(), int(key.size()), 1);
    // The strings are built from pointer and length and must be copied before tw_free, which ends
    // the life of the result.
    TAnswer answer{tw_kind(r), std::string(tw_message(r), std::size_t(tw_message_length(r))),
                   std::string(tw_next(r), std::size_t(tw_next_length(r))),
                   std::string(tw_field(r), std::size_t(tw_field_length(r)))};
    tw_free(r);
    tw_language(0);
    return answer;
}

TEST(EngineLanguage, EveryAnswerInEnglishWithItsNextStep) {
    std::string badChecksum = kHallo;
    badChecksum.replace(badChecksum.find("=FvPD"), 5, "=FvPE");
    struct TCase {
        bool decrypting;
        std::string text, key, other, english, next;
    };
    const TCase cases[] = {
        {false, "a→b", "Schlüssel", "",
         "The character “→” in line 1, column 2 is not in the Windows-1252 character set.",
         "Tarnwort writes only the characters of Western European languages: replace or remove "
         "the character and encrypt again."},
        {false, "Hallo", "", "", "Please enter a key.", ""},
        {false, "", "Schlüssel", "", "Nothing to encrypt: the field is empty.", ""},
        {false, kHallo, "Schlüssel", "",
         "This field contains a text block you received. To open it, choose “Decrypt”.", ""},
        {true, badChecksum, "Schlüssel", "",
         "The text block is damaged (its checksum does not match).",
         "Paste the whole text block again, from its BEGIN line to its END line."},
        {true, "", "Schlüssel", kHallo,
         "Decrypted. Simple text block: not protected and not checked for changes. The text "
         "block was in the field for your answer; it has been moved to the field for the "
         "encrypted text.",
         ""},
        {true, std::string(kHallo) + kHallo, "Schlüssel", "",
         "Decrypted. Simple text block: not protected and not checked for changes. The text "
         "contains 2 text blocks; only the first one was decrypted.",
         ""},
        // What a received text is, in every form: each reason said in English too.
        {true, "8PoD+m4=\n=FvPD\n-----END TARNWORT-----\n", "Schlüssel", "",
         "The text block's BEGIN line is missing (“-----BEGIN TARNWORT-----”).",
         "Paste the whole text block again, from its BEGIN line to its END line."},
        {true, "-----BEGIN TARNWORT-VERSIEGELT\n8PoD+m4=\n", "Schlüssel", "",
         "The text block's BEGIN line has been altered: it should read “-----BEGIN "
         "TARNWORT-----” or “-----BEGIN TARNWORT VERSIEGELT-----”.",
         "Paste the whole text block again, from its BEGIN line to its END line."},
        {true, "From: a@example.org\nSubject: x\n\nHallo\n", "Schlüssel", "",
         "The input contains no text block (-----BEGIN TARNWORT-----).",
         "Paste the whole text block again, from its BEGIN line to its END line."},
        {true, "Hallo", "Schlüssel", "",
         "Decrypted. No text block found: the text was decrypted as a bare cipher text, so "
         "nothing could check whether it is complete and unchanged.",
         "If the result is unreadable, paste the whole text again as it arrived (with its BEGIN "
         "and END lines, if it had them) and check the key exactly."},
    };
    for (const TCase& c : cases) {
        const TAnswer english = run(true, c.decrypting, c.text, c.key, c.other);
        EXPECT_EQ(english.message, c.english);
        EXPECT_EQ(english.next, c.next) << c.english;
        // The German is the programs' own, and the same result comes either way.
        const TAnswer german = run(false, c.decrypting, c.text, c.key, c.other);
        EXPECT_NE(german.message, english.message);
        EXPECT_EQ(german.kind, english.kind);
        EXPECT_EQ(german.field, english.field);
    }
    tw_language(1);
    EXPECT_EQ(std::string(tw_key_line_break(), std::size_t(tw_key_line_break_length())),
              "The key contains a line break, which this field cannot take. Please enter the key "
              "without it.");
    tw_language(0);
}

// Every reason, next step and word of the page has its English, with the same parts that vary
// (a reason without its English fails here, also one added later).
std::size_t holes(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t at = 0; (at = text.find("{}", at)) != std::string_view::npos; at += 2) {
        ++count;
    }
    return count;
}

TEST(EngineLanguage, EveryReasonAndWordInBothLanguages) {
    for (std::size_t i = 0; i < std::size_t(tarnwort::TReason::Count); ++i) {
        const tarnwort::TReasonWords& words = tarnwort::WordsOf(tarnwort::TReason(i));
        EXPECT_EQ(std::size_t(words.reason), i);
        EXPECT_FALSE(words.german.empty()) << i;
        EXPECT_FALSE(words.english.empty()) << words.german;
        EXPECT_NE(words.german, words.english);
        EXPECT_EQ(holes(words.german), holes(words.english)) << words.german;
        for (const TLanguage language : {TLanguage::German, TLanguage::English}) {
            for (const tarnwort::TFront front :
                 {tarnwort::TFront::Page, tarnwort::TFront::Window}) {
                EXPECT_EQ(tarnwort::NextStep(words.next, language, front).empty(),
                          words.next == tarnwort::TNextStep::None)
                    << words.german;
            }
        }
    }
    for (const tarnwort::TPageWords& words : tarnwort::PageWords()) {
        EXPECT_FALSE(words.german.empty()) << words.name;
        EXPECT_FALSE(words.english.empty()) << words.name;
        EXPECT_EQ(holes(words.german), holes(words.english)) << words.name;
    }
}

// The parts that vary stand where each language has them.
TEST(EngineLanguage, PartsInTheirPlaces) {
    const tarnwort::TMessage message(tarnwort::TReason::Unreadable,
                                     {{"Die Standardeingabe", "The standard input"}, "EIO"});
    EXPECT_EQ(tarnwort::GermanOf(message), "Die Standardeingabe lässt sich nicht lesen (EIO).");
    EXPECT_EQ(Said(message, TLanguage::English).text, "The standard input cannot be read (EIO).");
}

// Every failure that no rule names has its English and a next step.
TEST(EngineLanguage, FailuresWithoutARuleHaveANextStep) {
    const std::exception_ptr failures[] = {
        std::make_exception_ptr(std::bad_alloc()),
        std::make_exception_ptr(std::length_error("")),
        std::make_exception_ptr(std::out_of_range("")),
        std::make_exception_ptr(std::invalid_argument("")),
        std::make_exception_ptr(std::system_error(std::make_error_code(std::errc::io_error))),
        std::make_exception_ptr(std::bad_cast()),
        std::make_exception_ptr(std::runtime_error("")),
        std::make_exception_ptr(42),
    };
    for (const std::exception_ptr& failure : failures) {
        const tarnwort::TSaid said = Said(tarnwort::FailureOf(failure), TLanguage::English);
        EXPECT_NE(said.text, tarnwort::FailureText(failure));
        EXPECT_FALSE(said.next.empty()) << said.text;
    }
}

}  // namespace
