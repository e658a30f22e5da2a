// The sealed text block: the cipher bytes sealed with XChaCha20-Poly1305 under a key derived
// from the key by Argon2id, so that a wrong key and any change are detected. Its sealed bytes
// (all integers unsigned, little-endian):
//
//   0   4   "TWV1"
//   4   4   Argon2id time cost (opslimit)
//   8   4   Argon2id memory in KiB
//   12  16  salt
//   28  24  nonce
//   52  n+16  XChaCha20-Poly1305 (IETF) of the payload and its tag; associated data bytes 0..51
//
// The AEAD key is Argon2id 1.3 (32 bytes, one lane) of the key's 8-bit bytes with the salt.
#pragma once

#include "secret/Secret.h"
#include "textblock/TextBlock.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace textblock {

struct TSealCosts {
    std::uint32_t opslimit;
    std::uint32_t memoryKiB;
};
// libsodium's "moderate" level.
inline constexpr TSealCosts kDefaultCosts{3, 262144};

// What reading accepts, checked before anything is derived.
struct TCostLimits {
    TSealCosts lowest;
    TSealCosts highest;
};
// Tarnwort writes 3 passes over 256 MiB; reading takes up to libsodium's "sensitive" level, so
// that a received block cannot cost more than a few seconds and 1 GiB.
inline constexpr TCostLimits kReadLimits{{1, 8}, {4, 1048576}};

// The memory that the machine has free without swapping (MemAvailable), in KiB; nullopt where
// it cannot tell.
using TAvailableMemory = std::optional<std::uint64_t> (*)();
std::optional<std::uint64_t> AvailableMemoryKiB();
// The same from the text of /proc/meminfo: its MemAvailable line, nullopt where it has none that
// reads.
std::optional<std::uint64_t> AvailableMemoryKiBOf(std::string_view meminfo);

inline constexpr std::size_t kHeaderSize = 52;
using TSalt = std::array<unsigned char, 16>;
using TNonce = std::array<unsigned char, 24>;

// The sealed bytes of the payload, with a random salt and nonce. The key may be of any length;
// which keys are taken is the application's rule.
std::string Seal(std::string_view payload, std::string_view key, TSealCosts costs = kDefaultCosts);
// The same with the salt and nonce given.
std::string SealWith(std::string_view payload, std::string_view key, TSealCosts costs,
                     const TSalt& salt, const TNonce& nonce);

// The payload of sealed bytes. Throws TBlockError: "Der Schlüssel passt nicht, oder der
// Textblock wurde verändert." for a wrong key or any change; "Dieser Textblock stammt aus einer
// neueren Version von Tarnwort oder ist beschädigt." for another version or costs outside the
// limits, and "Für diesen Textblock reicht der freie Arbeitsspeicher nicht (… MiB nötig)." where
// the derivation would need more than is free, before any key is derived.
std::string Open(std::string_view sealed, std::string_view key,
                 const TCostLimits& limits = kReadLimits,
                 TAvailableMemory available = AvailableMemoryKiB);

// The sealed block of the payload.
std::string WriteSealed(std::string_view payload, std::string_view key,
                        TSealCosts costs = kDefaultCosts, std::string_view lineEnd = "\n");

}  // namespace textblock
