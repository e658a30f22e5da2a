// Text on the command line: UTF-8 with LF outside, 8-bit text with CR LF inside, by the same
// rule as the window's fields, so that the same text gives the same cipher text in both.
#pragma once

#include <string>
#include <string_view>

namespace tarnwort::cli {

// Throws TCommandError for malformed UTF-8 or a character without a Windows-1252 byte.
std::string BytesFromUtf8(std::string_view utf8);
std::string Utf8FromBytes(std::string_view bytes);

}  // namespace tarnwort::cli
