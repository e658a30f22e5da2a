// 8-bit text from and to UTF-8 directly, in one pass with runs of ASCII copied at once: the
// command line's text mode (UTF-8 with LF outside, 8-bit text with CR LF inside) and the field
// rule's UTF-8 form. Reading follows the window's field rule, so that the same text gives the
// same cipher text in both.
#pragma once

#include <string>
#include <string_view>

namespace tarnwort::utf8text {

// A UTF-8 byte-order mark at the start is skipped. Throws TCommandError for malformed UTF-8 or a
// character without a Windows-1252 byte, naming where it stands.
std::string BytesFromUtf8(std::string_view utf8);
// The same for a key; the messages name nothing of the key.
std::string KeyBytesFromUtf8(std::string_view utf8, bool fromFile);

// A plain text as it was read: CR LF as LF, every other byte as its Windows-1252 character.
// For a terminal, control characters but TAB and LF are shown as their control pictures, so
// that a text cannot drive the terminal.
std::string PlainUtf8(std::string_view bytes, bool forTerminal);
// A cipher text as the window shows it.
std::string ShownUtf8(std::string_view bytes);

}  // namespace tarnwort::utf8text
