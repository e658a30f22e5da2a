// Files, streams and the terminal of tarnwort-cli.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarnwort::cli {

// Throw TCommandError naming the file.
std::string ReadFile(const std::string& path);
std::string ReadStandardInput();
void WriteStandardOutput(std::string_view data);
// Writes a temporary file beside path and renames it into place only when all went well.
void WriteFileAtomically(const std::string& path, std::string_view data);

// The key file's bytes, less one trailing line end.
std::string ReadKeyFile(const std::string& path);
// Asks "Schlüssel: " on the controlling terminal without echo; nullopt without a terminal.
std::optional<std::string> PromptKey();

}  // namespace tarnwort::cli
