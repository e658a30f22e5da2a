// XXH3 in AVX2 lanes: this file alone is compiled for AVX2, and is called only where the
// processor has it. It includes nothing but xxhash.h, whose functions are its own (static), so
// that no code compiled for AVX2 is shared with the rest of the program.
#include <cstddef>
#include <cstdint>

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace tarnwort::checksum {

std::uint64_t OfByAvx2(const void* data, std::size_t size);

std::uint64_t OfByAvx2(const void* data, std::size_t size) {
    return XXH3_64bits(data, size);
}

}  // namespace tarnwort::checksum
