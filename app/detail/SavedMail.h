// A saved mail (RFC 5322 with MIME, as an .eml file or its source pasted): its text read out of
// its headers, parts and transfer encodings, so that a block in it is found as the mail program
// shows it. Only app/ includes this.
#pragma once

#include <string>
#include <string_view>

namespace tarnwort::detail {

// Whether the text begins as a saved mail does: header fields up to an empty line, among them
// one that a mail or a MIME part has.
bool IsSavedMail(std::string_view text);

// The mail's text parts, their transfer encodings (quoted-printable, Base64) undone, and HTML as
// its lines; of alternatives the first that holds a block line; attachments and enclosed mails
// included. A block's characters are ASCII, which reads the same in every charset a mail names
// for its text but UTF-16 and UTF-32; those parts are read as UTF-8 of their characters.
std::string MailText(std::string_view mail);

}  // namespace tarnwort::detail
