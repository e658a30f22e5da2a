// A 64-bit checksum (XXH3) by which a stretch of text read again is known to be the one read
// before, in AVX2 or AVX-512 lanes where the processor has them.
#pragma once

#include <cstdint>
#include <string_view>

namespace tarnwort::checksum {

std::uint64_t Of(std::string_view bytes);

}  // namespace tarnwort::checksum
