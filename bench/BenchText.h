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

}  // namespace benchtext
