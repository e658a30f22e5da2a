// Base64 in WebAssembly's SIMD lanes against the tables, run by Node.js: every byte value at
// every place of a group, every length up to a few groups, and characters outside the alphabet
// at every place. Ends with status 1 and the first difference.
#include "textblock/Base64.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

using textblock::base64::TPath;

std::string encoded(TPath path, const std::string& bytes) {
    std::string out(textblock::base64::encodedLength(bytes.size()), '\0');
    textblock::base64::encodeToBy(path, out.data(), bytes);
    return out;
}

// The characters taken and the bytes they give.
std::string decoded(TPath path, const std::string& text) {
    std::vector<unsigned char> bytes(text.size() / 4 * 3 + 3);
    const std::size_t taken =
        textblock::base64::decodeQuadsBy(path, bytes.data(), text.data(), text.size());
    return std::to_string(taken) + ":" + std::string(bytes.begin(), bytes.begin() + taken / 4 * 3);
}

int failures = 0;

void expectSame(const char* what, const std::string& input, const std::string& lanes,
                const std::string& tables) {
    if (lanes != tables && failures++ == 0) {
        std::fprintf(stderr, "%s of %zu bytes: the lanes differ from the tables\n", what,
                     input.size());
    }
}

}  // namespace

int main() {
    if (!textblock::base64::available(TPath::Simd128)) {
        std::fprintf(stderr, "this build has no SIMD lanes\n");
        return 1;
    }
    std::mt19937 rng(7);
    std::vector<std::string> inputs;
    for (std::size_t size = 0; size <= 100; ++size) {
        std::string bytes(size, '\0');
        for (char& c : bytes) {
            c = static_cast<char>(rng());
        }
        inputs.push_back(bytes);
    }
    for (int value = 0; value < 256; ++value) {
        for (std::size_t at = 0; at < 28; ++at) {
            std::string bytes(28, 'x');
            bytes[at] = static_cast<char>(value);
            inputs.push_back(bytes);
        }
    }
    for (const std::string& bytes : inputs) {
        const std::string text = encoded(TPath::Tables, bytes);
        expectSame("encoding", bytes, encoded(TPath::Simd128, bytes), text);
        expectSame("decoding", text, decoded(TPath::Simd128, text), decoded(TPath::Tables, text));
    }
    // Every character in place of one of the alphabet, at every place of 48.
    const std::string text = encoded(TPath::Tables, std::string(36, '\xA7'));
    for (int c = 0; c < 256; ++c) {
        for (std::size_t at = 0; at < text.size(); ++at) {
            std::string changed = text;
            changed[at] = static_cast<char>(c);
            expectSame("decoding a changed character", changed, decoded(TPath::Simd128, changed),
                       decoded(TPath::Tables, changed));
        }
    }
    if (failures > 0) {
        std::fprintf(stderr, "%d differences\n", failures);
        return 1;
    }
    std::printf("Base64 in SIMD lanes: %zu texts as the tables give them\n", inputs.size());
    return 0;
}
