// Every wipe that the code under test does, seen through the hooks that WipeBytes calls where a
// test defines them: what each region held before, and whether it held only zeros after.
// Included in one file of a test program, which then defines the hooks.
#pragma once

#include <algorithm>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace wipewatch {

struct TWipe {
    std::string before;
    bool zeroAfter;
};

inline std::vector<TWipe>& wipes() {
    static std::vector<TWipe> seen;
    return seen;
}

// Whether a hook runs: what it copies and frees of a secret is the watch's own.
inline bool& inHook() {
    static bool inside = false;
    return inside;
}

inline std::map<const void*, std::string>& pending() {
    static std::map<const void*, std::string> regions;
    return regions;
}

// How many wipes found the secret in their region and left only zeros.
inline std::size_t wipedHolding(std::string_view secret) {
    return static_cast<std::size_t>(
        std::count_if(wipes().begin(), wipes().end(), [secret](const TWipe& w) {
            return w.zeroAfter && w.before.find(secret) != std::string::npos;
        }));
}

}  // namespace wipewatch

extern "C" void TarnwortWiping(const void* data, std::size_t size) {
    wipewatch::inHook() = true;
    wipewatch::pending()[data] = std::string(static_cast<const char*>(data), size);
    wipewatch::inHook() = false;
}

extern "C" void TarnwortWiped(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    const bool zero = std::all_of(bytes, bytes + size, [](unsigned char b) { return b == 0; });
    wipewatch::inHook() = true;
    wipewatch::wipes().push_back({wipewatch::pending()[data], zero});
    wipewatch::pending().erase(data);
    wipewatch::inHook() = false;
}
