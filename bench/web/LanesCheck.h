// The check of the page's engine's lanes against the portable way: the two taken in turn, each
// round's own ratio, and the lanes failing where they were slower in more than three rounds of
// four (the upper quartile of the ratios below 1). A browser's timer and its collector spread
// single runs by a tenth and more, but not the order of two runs taken one after the other.
#pragma once

#include <algorithm>
#include <cstdio>
#include <vector>

namespace lanescheck {

inline double median(std::vector<double> runs) {
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

inline double upperQuartile(std::vector<double> runs) {
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() * 3 / 4];
}

// Prints the line "what: portable … ms, SIMD lanes … ms (speed-up, min–max of the rounds)";
// false where the lanes are slower beyond the spread.
inline bool report(const char* what, const std::vector<double>& portable,
                   const std::vector<double>& lanes) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < portable.size(); ++i) {
        ratios.push_back(portable[i] / lanes[i]);
    }
    const auto [least, most] = std::minmax_element(ratios.begin(), ratios.end());
    const bool slower = upperQuartile(ratios) < 1.0;
    std::printf("  %-18s portable %.2f ms, SIMD lanes %.2f ms (%.2fx, %.2f–%.2f)%s\n", what,
                median(portable), median(lanes), median(ratios), *least, *most,
                slower ? "  SLOWER: a fault of the lanes" : "");
    return !slower;
}

}  // namespace lanescheck
