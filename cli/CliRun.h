// One run of tarnwort-cli on its input, without any file or terminal.
#pragma once

#include "cli/CliOptions.h"

#include <string>
#include <string_view>

namespace tarnwort::cli {

// The key as the run uses it: in text mode its UTF-8 converted like the text.
std::string KeyBytes(const TCliOptions& options, std::string_view keyInput);

// The output; throws TCommandError or textblock::TBlockError for a refused run.
std::string RunCli(const TCliOptions& options, std::string input, std::string_view key);

}  // namespace tarnwort::cli
