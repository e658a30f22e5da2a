// The UTF-8 reading in WebAssembly's SIMD lanes against the portable way, run by Node.js: each
// character at each place of the lanes' groups and mixed texts, read whole, in place and
// measured where it stands, the same bytes or the same refusal. Ends with status 1 and the
// first difference.
#include "text/CommandError.h"
#include "text/Utf8Text.h"

#include "../Utf8Samples.h"

#include <cstdio>
#include <string>

namespace {

using tarnwort::utf8text::TPath;

std::string bytesBy(TPath path, const std::string& text) {
    try {
        return tarnwort::utf8text::BytesFromUtf8By(path, text);
    } catch (const tarnwort::TCommandError& e) {
        return std::string("refused: ") + e.what();
    }
}

// Read into its own storage, as the page's engine reads a field.
std::string inPlace(const std::string& text) {
    try {
        return tarnwort::utf8text::BytesFromUtf8(std::string(text));
    } catch (const tarnwort::TCommandError& e) {
        return std::string("refused: ") + e.what();
    }
}

// Measured where it stands, then read whole: its bytes (and whether a 0 or 255 is among them).
std::string measuredBy(TPath path, const std::string& text) {
    try {
        const tarnwort::utf8text::TUtf8Bytes stays(path, text);
        std::string read;
        stays.read(0, stays.size(), [&read](std::string_view piece) { read += piece; });
        return read + (stays.holdsZeroOr255() ? "\n0 or 255" : "");
    } catch (const tarnwort::TCommandError& e) {
        return std::string("refused: ") + e.what();
    }
}

}  // namespace

int main() {
    if (!tarnwort::utf8text::Available(TPath::Simd128)) {
        std::fprintf(stderr, "this build has no SIMD lanes\n");
        return 1;
    }
    int failures = 0;
    std::size_t texts = 0;
    utf8samples::ForEachText([&](const std::string& text, const std::string& what) {
        ++texts;
        const std::string expected = bytesBy(TPath::Portable, text);
        const bool same = bytesBy(TPath::Simd128, text) == expected && inPlace(text) == expected &&
                          measuredBy(TPath::Simd128, text) == measuredBy(TPath::Portable, text);
        if (!same) {
            std::fprintf(stderr, "%s: the lanes differ from the portable way\n", what.c_str());
            ++failures;
        }
        return same;
    });
    if (failures > 0) {
        return 1;
    }
    std::printf("UTF-8 in the lanes: %zu texts as the portable way\n", texts);
    return 0;
}
