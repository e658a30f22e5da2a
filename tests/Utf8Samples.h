// Texts for the ways of reading UTF-8: each character (of those that the vector lanes read, those
// that they leave to the rest of the reader, and bytes that are not UTF-8 at all) at each place
// among the lanes' groups and their edges, and mixed texts of them.
#pragma once

#include <cstddef>
#include <random>
#include <string>
#include <vector>

namespace utf8samples {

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
