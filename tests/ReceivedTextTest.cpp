// What a received text is, in the forms mail and chat make of a block: each case read as the
// command line and the page read a text held in memory, and as a file read where it stands.
#include "app/CipherSource.h"
#include "app/Sealing.h"
#include "text/CommandError.h"
#include "textblock/SealedBlock.h"
#include "textblock/TextBlock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>

namespace {

using tarnwort::TCipherOrigin;
using tarnwort::TCipherSource;
using tarnwort::TLookFor;

// The bytes of a block long enough for several lines, every byte value once.
std::string allBytes() {
    std::string bytes;
    for (int b = 0; b < 256; ++b) {
        bytes.push_back(static_cast<char>(b));
    }
    return bytes;
}
const std::string kBlock = textblock::Write(allBytes());

std::string eachLine(const std::string& text, const std::string& before, const std::string& after,
                     const std::string& lineEnd) {
    std::string out;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        out += before + text.substr(start, end - start) + after + lineEnd;
        start = end + 1;
    }
    return out;
}
std::string joined(const std::string& text, const std::string& with) {
    std::string out = eachLine(text, "", with, "");
    return out.substr(0, out.size() - with.size());
}
std::string base64(const std::string& bytes) {
    return textblock::Write(bytes).substr(textblock::kBeginLine.size() + 1);
}

struct TCase {
    const char* name;
    std::string text;
    std::string refusal;  // empty where the block opens
};

const TCase kCases[] = {
    {"QuotingOfManyKinds", eachLine(kBlock, "> |>  | ", "", "\n"), ""},
    {"WideSpacesAndCrLf", eachLine(kBlock, "\u3000\u00A0\u2007", "\u00A0 ", "\r\n"), ""},
    {"JoinedWithoutBlanks", "Bitte öffnen: " + joined(kBlock, "") + " Danke.", ""},
    {"HtmlOfDivsAndReferences",
     "<div>" + joined(eachLine(kBlock, "&#62;&nbsp;", "", "\n"), "</div>\n<div>") + "</div>", ""},
    {"QuotedPrintableWithoutHeader",
     "Der Text:=\n\n" +
         [] {
             std::string qp;
             for (const char c : kBlock) {
                 qp += c == '=' ? std::string("=3D") : std::string(1, c);
             }
             return qp;
         }(),
     ""},
    {"AttachmentOfAMixedMail",
     "From: a@example.org\nTo: b@example.org\nSubject: Brief\nMIME-Version: 1.0\n"
     "Content-Type: multipart/mixed; boundary=\"b1\"\n\nPreamble\n--b1\n"
     "Content-Type: text/plain\n\nIm Anhang.\n--b1\n"
     "Content-Type: application/octet-stream; name=\"brief.block\"\n"
     "Content-Transfer-Encoding: base64\n\n" +
         base64(kBlock) + "--b1--\nEpilogue\n",
     ""},
    {"ForwardedMailInUtf16",
     "From: a@example.org\r\nSubject: Fwd\r\nContent-Type: multipart/mixed;\r\n boundary=x\r\n\r\n"
     "--x\r\nContent-Type: message/rfc822\r\n\r\nFrom: c@example.org\r\nSubject: Brief\r\n"
     "Content-Type: text/plain; charset=UTF-16\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
         base64([] {
             std::string wide = "\xFE\xFF";
             for (const char c : kBlock) {
                 wide += std::string(1, '\0') + c;
             }
             return wide;
         }()) +
         "\r\n--x--\r\n",
     ""},
    {"NoBlockLineAtAll", "Hallo, wie geht es dir?",
     "Die Eingabe enthält keinen Textblock (-----BEGIN TARNWORT-----)."},
    {"EndLineAlone", "-----END TARNWORT VERSIEGELT-----\n",
     "Die BEGIN-Zeile des Textblocks fehlt („-----BEGIN TARNWORT VERSIEGELT-----“)."},
    {"BeginLineChanged", "-----BEGIN TARNWORT-VERSIEGELT\n" + kBlock.substr(kBlock.find('\n') + 1),
     "Die BEGIN-Zeile des Textblocks ist verändert"},
    {"QuotedBlockDamaged", eachLine(kBlock, "| ", "", "\n").replace(10 + kBlock.find('\n'), 1, "A"),
     "Der Textblock ist beschädigt"},
    {"ManyMarksOnOneLine",
     std::string(200000, ' ') +
         [] {
             std::string marks;
             for (int i = 0; i < 20000; ++i) {
                 marks += "-----BEGIN TARNWORT";
             }
             return marks;
         }(),
     "Textblock"},
};

class Received : public testing::TestWithParam<TCase> {};

void expectOpened(const TCipherSource& source, const TCase& c) {
    EXPECT_EQ(source.origin(), TCipherOrigin::SimpleBlock);
    std::string bytes;
    source.read(0, source.size(), [&](std::string_view piece) { bytes.append(piece); });
    EXPECT_EQ(bytes, allBytes()) << c.name;
}

TEST_P(Received, HeldInMemory) {
    const TCase& c = GetParam();
    const auto open = [&] {
        return std::make_unique<TCipherSource>(std::string(c.text), TLookFor::BlockOnly,
                                               [](std::string&& s) { return std::move(s); });
    };
    if (c.refusal.empty()) {
        expectOpened(*open(), c);
    } else {
        EXPECT_THAT([&] { open(); },
                    testing::ThrowsMessage<tarnwort::TCommandError>(testing::HasSubstr(c.refusal)));
    }
}

TEST_P(Received, ReadWhereItStands) {
    const TCase& c = GetParam();
    if (c.refusal.empty()) {
        expectOpened(TCipherSource(c.text, TLookFor::BlockOnly), c);
    } else {
        EXPECT_THAT([&] { TCipherSource(c.text, TLookFor::BlockOnly); },
                    testing::ThrowsMessage<tarnwort::TCommandError>(testing::HasSubstr(c.refusal)));
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, Received, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A text without any block line is the cipher text that it is where the front takes one, and
// the page's fields say that nothing was checked; one with a block line never is.
TEST(Received, OnlyATextWithoutABlockLineIsACipherText) {
    const auto asItIs = [](std::string&& s) { return std::move(s); };
    TCipherSource window("Hallo", TLookFor::BlockOrCipherText, asItIs);
    EXPECT_EQ(window.origin(), TCipherOrigin::CipherText);
    EXPECT_EQ(window.notice(), "");
    TCipherSource page("Hallo", TLookFor::BlockOrUncheckedCipherText, asItIs);
    EXPECT_THAT(page.notice(), testing::StartsWith("Kein Textblock gefunden"));
    EXPECT_THROW(TCipherSource("a -----END TARNWORT----- b", TLookFor::BlockOrCipherText, asItIs),
                 tarnwort::TCommandError);
    const auto mail = std::find_if(std::begin(kCases), std::end(kCases), [](const TCase& c) {
        return std::string_view(c.name) == "AttachmentOfAMixedMail";
    });
    EXPECT_TRUE(tarnwort::HoldsBlockLine(mail->text));
    EXPECT_FALSE(tarnwort::HoldsBlockLine("From: a@example.org\nSubject: x\n\nHallo\n"));
}

// Nothing opens or makes a sealed block without a key, not even one of an empty text: without
// one it could not be opened, and no key would be derived for it.
TEST(Received, ASealedBlockNeedsAKey) {
    const std::string sealed = textblock::WriteSealed("", "Wiesen", {1, 8});
    TCipherSource source(std::string(sealed), TLookFor::BlockOnly,
                         [](std::string&& s) { return std::move(s); });
    EXPECT_THAT([&] { source.open(""); }, testing::ThrowsMessage<tarnwort::TCommandError>(
                                              testing::StrEq("Bitte einen Schlüssel eingeben.")));
    EXPECT_EQ(source.open("Wiesen"), "");
    EXPECT_THAT(
        [] {
            tarnwort::SealedTextBlock("", "", {1, 8});
        },
        testing::ThrowsMessage<tarnwort::TCommandError>(
            testing::StrEq("Bitte einen Schlüssel eingeben.")));
}

}  // namespace
