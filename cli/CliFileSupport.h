// What reading and writing the command line's files share.
#pragma once

#include "text/Reason.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tarnwort::cli {

// Throws TCommandError of the reason (Unopenable, Unwritable), with the path and the error.
[[noreturn]] void FileError(TReason reason, const std::string& path, int error);
// Everything fd gives, up to maxBytes (past them: the text's refusal, or the key's where secret);
// name is what the messages call it, as the subject of a sentence. A secret's copies are wiped.
std::string ReadAll(int fd, const TWords& name, std::uint64_t maxBytes, bool secret);
// All of data, however many writes it takes; false with errno set.
bool WriteAll(int fd, std::string_view data);

}  // namespace tarnwort::cli
