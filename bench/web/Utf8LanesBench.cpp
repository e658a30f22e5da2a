// Reading 1 MiB of German UTF-8 as 8-bit text in the page's engine, as it reads a field (into
// the text's own storage), by WebAssembly's SIMD lanes beside the portable way, run by Node.js:
// the median of 31 runs each, the two ways taken in turn; and a text dense with characters that
// the lanes leave to the reader, which they must read as fast as the portable way.
#include "text/Utf8Text.h"

#include "../BenchText.h"
#include "LanesCheck.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using tarnwort::utf8text::TPath;
using Clock = std::chrono::steady_clock;

// The runs of the portable way and of the lanes on one text, taken in turn.
std::pair<std::vector<double>, std::vector<double>> timed(const std::string& text) {
    std::vector<double> runs[2];
    const TPath paths[2] = {TPath::Portable, TPath::Simd128};
    for (int run = 0; run < 31; ++run) {
        for (int way = 0; way < 2; ++way) {
            std::string field = text;
            const auto start = Clock::now();
            const std::string bytes =
                tarnwort::utf8text::BytesFromUtf8By(paths[way], std::move(field));
            runs[way].push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
    }
    return {runs[0], runs[1]};
}

}  // namespace

int main() {
    const std::string german = benchtext::germanText(1 << 20);
    const std::string left = benchtext::leftCharactersText(german.size());
    const auto [portable, lanes] = timed(german);
    const auto [leftPortable, leftLanes] = timed(left);
    std::printf("UTF-8 of 1 MiB read in the page's engine (Node.js), median of 31:\n");
    // On a text dense with characters that the lanes leave, they back off to the reader.
    const bool germanOk = lanescheck::report("German text:", portable, lanes);
    const bool leftOk = lanescheck::report("characters left:", leftPortable, leftLanes);
    return germanOk && leftOk ? 0 : 1;
}
