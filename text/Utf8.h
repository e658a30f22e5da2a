// UTF-8 <-> UTF-16 for the captions, messages and the command line's text mode.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarnwort::utf8 {

void append(std::string& out, char32_t codePoint);
// A lone surrogate becomes U+FFFD.
std::string fromUtf16(std::u16string_view text);
// The code point that starts at text[i]; i moves past it. kMalformed, with i unmoved, where no
// well-formed sequence starts.
inline constexpr char32_t kMalformed = 0xFFFFFFFF;
char32_t decodeAt(std::string_view text, std::size_t& i);
// The code point that starts at text[i] (a surrogate pair taken whole); i moves past it.
char32_t nextCodePoint(std::u16string_view text, std::size_t& i);

}  // namespace tarnwort::utf8
