// Texts for the ways of reading UTF-8: each character (of those that the vector lanes read, those
// that they leave to the rest of the reader, and bytes that are not UTF-8 at all) at each place
// among the lanes' groups and their edges, and mixed texts of them; and what each reading of a
// text gives, its bytes or its refusal, to be compared.
#pragma once

#include "text/CommandError.h"
#include "text/Utf8Text.h"

#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace utf8samples {

using tarnwort::utf8text::TPath;

// Read whole by one way.
inline std::string BytesBy(TPath path, const std::string& text) {
    try {
        return tarnwort::utf8text::BytesFromUtf8By(path, text);
    } catch (const tarnwort::TCommandError& e) {
        return std::string("refused: ") + e.what();
    }
}

// Read into its own storage by the fastest way, as the page's engine reads a field.
inline std::string BytesInPlace(const std::string& text) {
    try {
        return tarnwort::utf8text::BytesFromUtf8(std::string(text));
    } catch (const tarnwort::TCommandError& e) {
        return std::string("refused: ") + e.what();
    }
}

// Measured where it stands by one way, then read whole: its bytes, or what the measure got
// wrong, or its refusal.
inline std::string MeasuredBy(TPath path, const std::string& text) {
    try {
        const tarnwort::utf8text::TUtf8Bytes stays(path, text);
        std::string read;
        stays.read(0, stays.size(), [&read](std::string_view piece) { read += piece; });
        const bool zeroOr255 = read.find_first_of(std::string("\0\xFF", 2)) != std::string::npos;
        if (read.size() != stays.size() || stays.holdsZeroOr255() != zeroOr255) {
            return "measured as " + std::to_string(stays.size()) + " bytes, 0 or 255 " +
                   std::to_string(stays.holdsZeroOr255());
        }
        return read;
    } catch (const tarnwort::TCommandError& e) {
        return std::string("refused: ") + e.what();
    }
}

inline const std::vector<std::string> kCharacters = {
    "a",
    "\n",
    "\r\n",
    "\r",
    "\t",
    std::string(1, '\0'),
    "ä",
    "ß",
    "ÿ",
    "À",
    "¿",
    "\u00A0",
    "\u0085",
    "\u009F",
    "\u0081",
    "„",
    "“",
    "–",
    "…",
    "‰",
    "›",
    "€",
    "™",
    "\u2028",
    "\u2400",
    "\u2001",
    "\u20AB",
    "Ł",
    "𝄞",
    "\xC3",
    "\xE2\x80",
    "\x80",
    "\xBF\xBF",
    "\xC0\x80",
    "\xED\xA0\x80",
    "\xE2\xC3\xA4",
    "\xC3\xE2\x80\x9E",
    "\xFF",
};

// Hands each text to check(text, what it is), until check gives false.
template <class Check>
void ForEachText(Check check) {
    const std::string filler = "Grüße aus Köln „am Rhein“ – 12 €\n";
    for (const std::string& c : kCharacters) {
        for (std::size_t at = 0; at < 100; ++at) {
            std::string text;
            while (text.size() < at) {
                text += filler;
            }
            text.resize(at);
            // A cut through a character of the filler is a refusal of its own; what follows
            // the character is read as well.
            text += c + filler + filler + filler;
            if (!check(text, "character " + std::to_string(&c - kCharacters.data()) + " at " +
                                 std::to_string(at))) {
                return;
            }
        }
    }
    std::mt19937 random(1252);
    // Mostly what the lanes read, now and then what they leave.
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const std::size_t length = random() % 400;
        while (text.size() < length) {
            const std::size_t pick = random() % (round % 3 == 0 ? kCharacters.size() : 20);
            text += kCharacters[pick];
        }
        if (!check(text, "mixed text " + std::to_string(round))) {
            return;
        }
    }
}

}  // namespace utf8samples
