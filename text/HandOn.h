// Part of a run of bytes that come in pieces: after the first `skip`, the next `count` are
// handed to take, in the pieces they come in; the rest are dropped.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string_view>

namespace tarnwort {

struct THandOn {
    std::size_t skip;
    std::size_t count;
    const std::function<void(std::string_view)>& take;
    void put(std::string_view piece) {
        const std::size_t skipped = std::min(skip, piece.size());
        skip -= skipped;
        const std::size_t handed = std::min(count, piece.size() - skipped);
        if (handed > 0) {
            take(piece.substr(skipped, handed));
            count -= handed;
        }
    }
};

}  // namespace tarnwort
