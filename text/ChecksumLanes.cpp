// XXH3 in vector lanes: this file alone is compiled for them, AVX2 or AVX-512 as it is told
// (TARNWORT_CHECKSUM_WAY names the function), and is called only where the processor has them.
// It includes nothing but xxhash.h, whose functions are its own (static), so that no code
// compiled for the lanes is shared with the rest of the program. Every way gives the same
// checksum.
#include <cstddef>
#include <cstdint>

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace tarnwort::checksum {

std::uint64_t TARNWORT_CHECKSUM_WAY(const void* data, std::size_t size, const void* secret,
                                    std::size_t secretSize);

std::uint64_t TARNWORT_CHECKSUM_WAY(const void* data, std::size_t size, const void* secret,
                                    std::size_t secretSize) {
    return XXH3_64bits_withSecret(data, size, secret, secretSize);
}

}  // namespace tarnwort::checksum
