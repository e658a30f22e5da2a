// A 64-bit checksum (XXH3) by which a stretch of text read again is known to be the one read
// before, in AVX2 or AVX-512 lanes where the processor has them. It is keyed with a secret drawn
// from the system's random bytes once for each run, so that whoever writes the file cannot
// build two stretches with the same checksum, as XXH3's public default secret would let them.
#pragma once

#include <cstdint>
#include <string_view>

namespace tarnwort::checksum {

std::uint64_t Of(std::string_view bytes);

namespace detail {
// The run's secret, for the tests of the ways.
std::string_view RunSecret();
}  // namespace detail

}  // namespace tarnwort::checksum
