#include "text/Checksum.h"

#include "cpu/CpuFeatures.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace tarnwort::checksum {

#if defined(__x86_64__) && !defined(__AVX2__)
// In ChecksumAvx2.cpp, which alone is compiled for AVX2.
std::uint64_t OfByAvx2(const void* data, std::size_t size);
#endif

std::uint64_t Of(std::string_view bytes) {
#if defined(__x86_64__) && !defined(__AVX2__)
    static const bool avx2 = cpu::Features().avx2;
    if (avx2) {
        return OfByAvx2(bytes.data(), bytes.size());
    }
#endif
    return XXH3_64bits(bytes.data(), bytes.size());
}

}  // namespace tarnwort::checksum
