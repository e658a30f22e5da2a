// The UTF-8 reading in WebAssembly's SIMD lanes against the portable way, run by Node.js: each
// character at each place of the lanes' groups and mixed texts, read whole, in place and
// measured where it stands, the same bytes or the same refusal. Ends with status 1 and the
// first difference.
#include "text/Utf8Text.h"

#include "../Utf8Samples.h"

#include <cstdio>
#include <string>

using utf8samples::BytesBy;
using utf8samples::MeasuredBy;
using utf8samples::TPath;

int main() {
    if (!tarnwort::utf8text::Available(TPath::Simd128)) {
        std::fprintf(stderr, "this build has no SIMD lanes\n");
        return 1;
    }
    int failures = 0;
    std::size_t texts = 0;
    utf8samples::ForEachText([&](const std::string& text, const std::string& what) {
        ++texts;
        const std::string expected = BytesBy(TPath::Portable, text);
        const bool same = BytesBy(TPath::Simd128, text) == expected &&
                          utf8samples::BytesInPlace(text) == expected &&
                          MeasuredBy(TPath::Simd128, text) == expected &&
                          MeasuredBy(TPath::Portable, text) == expected;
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
