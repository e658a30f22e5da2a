// The steps of the page's engine on 1 MiB of German text (simple block), each timed alone in
// WebAssembly under Node.js: the first run (what the page's fresh worker pays: its code is
// compiled as it is first called) and the median of 9, in ms.
#include "app/Refusals.h"
#include "cipher/Cipher.h"
#include "text/Utf8Text.h"
#include "textblock/TextBlock.h"
#include "web/Engine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

struct TTimes {
    double first;
    double median;
};

TTimes timesOf(const std::function<void()>& step) {
    std::vector<double> runs;
    for (int run = 0; run < 9; ++run) {
        const auto start = std::chrono::steady_clock::now();
        step();
        runs.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    const double first = runs.front();
    std::sort(runs.begin(), runs.end());
    return {first, runs[runs.size() / 2]};
}

}  // namespace

int main() {
    const std::string line =
        "Grüße aus Köln: „Die Straße ist nass“, sagte er – und zahlte 5 € für Äpfel.\n";
    std::string text;
    while (text.size() < (1u << 20)) {
        text += line;
    }
    const std::string key = "Gärtnerei am Fluss";
    const std::string keyBytes = tarnwort::utf8text::KeyBytesFromUtf8(key, false);
    const std::string plain = tarnwort::utf8text::BytesFromUtf8(std::string(text));
    const std::string cipherText = cipher::Encrypt(plain, keyBytes);
    const std::string block = textblock::Write(cipherText);
    const auto n = static_cast<std::int32_t>(plain.size());
    std::printf("The page's engine, 1 MiB of German text (%s): first run, median of 9 (ms)\n",
                PAGE_ENGINE_BUILD);
    const struct {
        const char* name;
        std::function<void()> step;
    } steps[] = {
        {"the whole encrypt command",
         [&] {
             tw_free(tw_encrypt(text.data(), static_cast<int>(text.size()), key.data(),
                                static_cast<int>(key.size()), 1));
         }},
        {"the whole decrypt command",
         [&] {
             tw_free(tw_decrypt(block.data(), static_cast<int>(block.size()), "", 0, key.data(),
                                static_cast<int>(key.size())));
         }},
        {"UTF-8 to bytes", [&] { tarnwort::utf8text::BytesFromUtf8(std::string(text)); }},
        {"checks before encrypting", [&] { tarnwort::CheckBeforeEncrypt(plain, n, keyBytes); }},
        {"encrypt", [&] { cipher::Encrypt(plain, keyBytes); }},
        {"simple block written", [&] { textblock::Write(cipherText); }},
        {"simple block read", [&] { textblock::Read(block); }},
        {"decrypt", [&] { cipher::Decrypt(cipherText, keyBytes); }},
        {"bytes to the shown UTF-8", [&] { tarnwort::utf8text::ShownUtf8(plain); }},
    };
    for (const auto& step : steps) {
        const TTimes times = timesOf(step.step);
        std::printf("  %-28s %7.2f %7.2f\n", step.name, times.first, times.median);
    }
    return 0;
}
