#include "text/Checksum.h"

#include "cpu/CpuFeatures.h"
#include "secret/Secret.h"

#include <array>

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace tarnwort::checksum {

#if defined(__x86_64__) && !defined(__AVX2__)
// In ChecksumLanes.cpp, compiled once for AVX2 and once for AVX-512.
std::uint64_t OfByAvx2(const void* data, std::size_t size, const void* secret,
                       std::size_t secretSize);
std::uint64_t OfByAvx512(const void* data, std::size_t size, const void* secret,
                         std::size_t secretSize);
#endif

namespace {

// As large as XXH3's own default secret.
using TRunSecret = std::array<unsigned char, XXH_SECRET_DEFAULT_SIZE>;

const TRunSecret& runSecret() {
    static const TRunSecret secret = [] {
        TRunSecret drawn{};
        secret::RandomBytes(drawn.data(), drawn.size());
        return drawn;
    }();
    return secret;
}

}  // namespace

std::string_view detail::RunSecret() {
    return {reinterpret_cast<const char*>(runSecret().data()), runSecret().size()};
}

std::uint64_t Of(std::string_view bytes) {
    const TRunSecret& secret = runSecret();
#if defined(__x86_64__) && !defined(__AVX2__)
    static const auto way = cpu::Features().avx512Bytes ? OfByAvx512
                            : cpu::Features().avx2      ? OfByAvx2
                                                        : nullptr;
    if (way != nullptr) {
        return way(bytes.data(), bytes.size(), secret.data(), secret.size());
    }
#endif
    return XXH3_64bits_withSecret(bytes.data(), bytes.size(), secret.data(), secret.size());
}

}  // namespace tarnwort::checksum
