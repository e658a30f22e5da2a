// One run of tarnwort-cli on its input, without any file or terminal.
#pragma once

#include "cli/CliOptions.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tarnwort::cli {

// The key as the run uses it: in text mode its UTF-8 converted like the text. The messages of
// a refused key name nothing of it.
std::string KeyBytes(const TCliOptions& options, std::string_view keyInput, bool fromFile);

// The longest input that can still give a text the cipher takes (2^31 - 1 characters).
std::uint64_t MaxInputBytes(const TCliOptions& options);

// The output; throws TCommandError or textblock::TBlockError for a refused run.
std::string RunCli(const TCliOptions& options, std::string input, std::string_view key);

}  // namespace tarnwort::cli
