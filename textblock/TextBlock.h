// The text block: cipher bytes in Base64 between a BEGIN and an END line, with a CRC-24, so that
// a cipher text survives mail and chat. It wraps the same bytes; the cipher format is unchanged.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace textblock {

inline constexpr std::string_view kBeginLine = "-----BEGIN TARNWORT-----";
inline constexpr std::string_view kEndLine = "-----END TARNWORT-----";

// A damaged block; the message is German (UTF-8).
class TBlockError : public std::runtime_error {
  public:
    explicit TBlockError(const std::string& message) : std::runtime_error(message) {}
};

// The CRC-24 of OpenPGP's armor (RFC 4880, 6.1).
std::uint32_t Crc24(std::string_view bytes);

// The block of the bytes, lines of 64 characters, each line ending in lineEnd.
std::string Write(std::string_view bytes, std::string_view lineEnd = "\n");

// The bytes of the first block in text (mail or chat around it may stand before and after);
// nullopt when the text holds no BEGIN line. Tolerates CR LF or LF, blanks at either end of a
// line, re-wrapped lines, empty lines and quoting ("> ", repeated). Throws TBlockError for a
// damaged block.
std::optional<std::string> Read(std::string_view text);

}  // namespace textblock
