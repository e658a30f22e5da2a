// What reading and writing the command line's files share.
#pragma once

#include <string>
#include <string_view>

namespace tarnwort::cli {

// Throws TCommandError: what, the path in quotes, and the German reason of the error.
[[noreturn]] void FileError(const std::string& what, const std::string& path, int error);
// All of data, however many writes it takes; false with errno set.
bool WriteAll(int fd, std::string_view data);

}  // namespace tarnwort::cli
