#include "text/Checksum.h"

#include "cpu/CpuFeatures.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace tarnwort::checksum {

#if defined(__x86_64__) && !defined(__AVX2__)
// In ChecksumLanes.cpp, compiled once for AVX2 and once for AVX-512.
std::uint64_t OfByAvx2(const void* data, std::size_t size);
std::uint64_t OfByAvx512(const void* data, std::size_t size);
#endif

std::uint64_t Of(std::string_view bytes) {
#if defined(__x86_64__) && !defined(__AVX2__)
    static const auto way = cpu::Features().avx512Bytes ? OfByAvx512
                            : cpu::Features().avx2      ? OfByAvx2
                                                        : nullptr;
    if (way != nullptr) {
        return way(bytes.data(), bytes.size());
    }
#endif
    return XXH3_64bits(bytes.data(), bytes.size());
}

}  // namespace tarnwort::checksum
