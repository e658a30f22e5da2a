// The runs that the commands refuse before any visible step, shared with the command line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tarnwort {

// The text length n as the cipher counts it; refuses a text of more than 2^31 - 1 characters.
std::int32_t TextLength(std::size_t codeUnits);
// A non-empty source needs a key.
void RefuseEmptyKey(std::string_view source, std::string_view key);
// A cipher text that would not decrypt to the plain text is never produced.
void RefuseLossyByte(std::string_view plain, std::int32_t n, std::string_view key);

}  // namespace tarnwort
