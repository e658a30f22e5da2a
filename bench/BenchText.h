// Texts that the benchmarks work on.
#pragma once

#include <random>
#include <string>

namespace benchtext {

// Random bytes 1..254, the same for every run.
inline std::string randomText(std::size_t size) {
    std::mt19937 rng(42);
    std::string s(size, '\0');
    for (char& c : s) {
        c = static_cast<char>(1 + rng() % 254);
    }
    return s;
}

// German UTF-8 of about `size` bytes: umlauts, „…“, €, LF and CR LF lines.
inline std::string germanText(std::size_t size) {
    const std::string lines[] = {
        "Grüße aus Köln, Ärger über Öl – ein ganz gewöhnlicher Brief, Zeile ",
        "„Das kostet 12,50 €“, sagte die Verkäuferin … und lächelte (Zeile ",
        "Straße, Maß und Fuß: Wörter, die ß enthalten, Zeile ",
    };
    std::string text;
    for (std::size_t i = 0; text.size() < size; ++i) {
        text += lines[i % 3] + std::to_string(i) + (i % 3 == 1 ? ")\r\n" : "\n");
    }
    return text;
}

// A text that holds, every few characters, one that the UTF-8 lanes leave to the character
// reader: they must not make it slower than the reader alone.
inline std::string leftCharactersText(std::size_t size) {
    std::string text;
    while (text.size() < size) {
        text += "Grüße ‰ Œuvre ‹a› † Köln ";
    }
    return text;
}

}  // namespace benchtext
