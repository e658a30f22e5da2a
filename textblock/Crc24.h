// The CRC-24 of OpenPGP's armour (RFC 4880, 6.1) over a register that holds the CRC in its top
// 24 bits (as a CRC-32 whose polynomial is the CRC-24's times x^8), so that a block's CRC can run
// along its bytes in pieces of any size. Where the processor multiplies without carries, the
// bytes are folded 64 or 128 at a time; elsewhere tables take eight at a time. Both give the same
// CRC.
#pragma once

#include <cstdint>
#include <string_view>

namespace textblock::crc24 {

inline constexpr std::uint32_t kStart = 0xB704CEu << 8;  // the register before the first byte

// The register after the bytes.
std::uint32_t Add(std::uint32_t reg, std::string_view bytes);
// The CRC that a register holds.
inline std::uint32_t Value(std::uint32_t reg) {
    return reg >> 8;
}

// The ways to take the bytes, each giving the same register; Add takes the fastest that the
// processor has (each falls back to the one before it where the processor lacks it).
enum class TPath {
    Tables,
    CarrylessMultiply,      // PCLMULQDQ on 16 bytes
    CarrylessMultiplyWide,  // VPCLMULQDQ on 32 bytes
};
bool Available(TPath path);
std::uint32_t AddBy(TPath path, std::uint32_t reg, std::string_view bytes);

}  // namespace textblock::crc24
