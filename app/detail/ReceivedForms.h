// The forms that mail programs and chats make of a text block, undone so that the block reader
// sees the block as it was written. Only app/ includes this.
#pragma once

#include <string>
#include <string_view>

namespace tarnwort::detail {

// Whether the text holds a BEGIN or an END line of either kind of block, in whatever form.
bool HoldsBlockMark(std::string_view text);
// Whether a BEGIN line is among them.
bool HoldsBeginMark(std::string_view text);

// The text with each line's quoting (">", "|", repeated, with or without blanks) and its
// indentation and trailing blanks (spaces, tabs, no-break and other wide spaces) taken off, HTML
// source turned back into its lines, and every BEGIN and END line set on a line of its own, away
// from words before or after it and from the lines of a block joined into one.
std::string UndoMailForms(std::string_view text);

// Whether the text holds what quoted-printable writes: a soft line break or "=3D" (the "=" that
// every block holds).
bool LooksQuotedPrintable(std::string_view text);
// Whether a block's checksum line before its last END line reads as quoted-printable writes it
// ("=3D…"): looked for there alone, so that a large text is not read for it.
bool EndsQuotedPrintable(std::string_view text);
// Quoted-printable undone (RFC 2045, 6.7): soft line breaks removed, "=XX" as its byte.
std::string FromQuotedPrintable(std::string_view text);

// HTML source as the lines a reader sees: line-breaking tags as line breaks, other tags gone,
// character references decoded.
std::string FromHtml(std::string_view html);

}  // namespace tarnwort::detail
