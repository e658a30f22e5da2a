// Base64 of 1 MiB in the page's engine, by WebAssembly's SIMD lanes beside the tables, run by
// Node.js: the median of 15 runs each, the two ways taken in turn.
#include "LanesCheck.h"
#include "textblock/Base64.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using textblock::base64::TPath;
using Clock = std::chrono::steady_clock;

}  // namespace

int main() {
    std::mt19937 rng(1);
    std::string bytes(1 << 20, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(rng());
    }
    std::string text(textblock::base64::encodedLength(bytes.size()), '\0');
    std::vector<unsigned char> back(bytes.size() + 3);
    std::vector<double> encode[2];
    std::vector<double> decode[2];
    const TPath paths[2] = {TPath::Tables, TPath::Simd128};
    for (int run = 0; run < 15; ++run) {
        for (int way = 0; way < 2; ++way) {
            const auto start = Clock::now();
            textblock::base64::encodeToBy(paths[way], text.data(), bytes);
            const auto middle = Clock::now();
            textblock::base64::decodeQuadsBy(paths[way], back.data(), text.data(), text.size());
            const auto end = Clock::now();
            encode[way].push_back(
                std::chrono::duration<double, std::milli>(middle - start).count());
            decode[way].push_back(std::chrono::duration<double, std::milli>(end - middle).count());
        }
    }
    std::printf("Base64 of 1 MiB in the page's engine (Node.js), median of 15:\n");
    const bool encodes = lanescheck::report("encode:", encode[0], encode[1]);
    const bool decodes = lanescheck::report("decode:", decode[0], decode[1]);
    return encodes && decodes ? 0 : 1;
}
