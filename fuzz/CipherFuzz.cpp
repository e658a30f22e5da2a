// The cipher: round trip of bytes 1..254, streaming against whole text, every n, empty keys.
#include "FuzzInput.h"
#include "cipher/Cipher.h"

#include <cstdlib>
#include <memory>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzinput::TReader in(data, size);
    const std::uint8_t nChoice = in.byte();
    std::string key = in.piece();
    std::string text = in.rest();
    for (char& c : text) {
        c = static_cast<char>(1 + static_cast<std::uint8_t>(c) % 254);  // bytes 1..254
    }
    // Exact-size heap copies, so that a read past either end is caught.
    const std::unique_ptr<char[]> keyCopy(new char[key.size()]);
    std::copy(key.begin(), key.end(), keyCopy.get());
    const std::string_view keyView(keyCopy.get(), key.size());
    const std::unique_ptr<char[]> textCopy(new char[text.size()]);
    std::copy(text.begin(), text.end(), textCopy.get());
    const std::string_view textView(textCopy.get(), text.size());

    const auto n = static_cast<std::int32_t>(text.empty() ? 0 : nChoice % (text.size() + 1));
    if (keyView.empty()) {
        if (n > 0) {
            try {
                cipher::EncryptText(textView, n, keyView, [](std::uint8_t) { std::abort(); });
                std::abort();
            } catch (const std::invalid_argument&) {
            }
        }
        return 0;
    }
    const std::string prefix(textView.substr(0, static_cast<std::size_t>(n)));
    const std::string encrypted = cipher::Encrypt(prefix, keyView);
    std::string streamed;
    cipher::EncryptText(textView, n, keyView,
                        [&streamed](std::uint8_t b) { streamed.push_back(static_cast<char>(b)); });
    if (streamed != encrypted || cipher::Decrypt(encrypted, keyView) != prefix) {
        std::abort();
    }
    std::string decrypted;
    cipher::DecryptText(encrypted, n, keyView, [&decrypted](std::uint8_t b) {
        decrypted.push_back(static_cast<char>(b));
    });
    if (decrypted != prefix || cipher::FirstLossyPosition(prefix, n, keyView)) {
        std::abort();
    }
    return 0;
}
