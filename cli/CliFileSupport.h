// What reading and writing the command line's files share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarnwort::cli {

// Throws TCommandError: what, the path in quotes, and the German reason of the error.
[[noreturn]] void FileError(const std::string& what, const std::string& path, int error);
// Everything fd gives, up to maxBytes (past them: the text's refusal, or the key's where secret);
// name is what the messages call it, as the subject of a sentence. A secret's copies are wiped.
std::string ReadAll(int fd, const std::string& name, std::uint64_t maxBytes, bool secret);
// All of data, however many writes it takes; false with errno set.
bool WriteAll(int fd, std::string_view data);

}  // namespace tarnwort::cli
