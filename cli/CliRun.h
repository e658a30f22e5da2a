// One run of tarnwort-cli on its input, without any file or terminal.
#pragma once

#include "cli/CliFiles.h"
#include "cli/CliOptions.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tarnwort::cli {

// The key as the run uses it: in text mode its UTF-8 converted like the text. The messages of
// a refused key name nothing of it.
std::string KeyBytes(const TCliOptions& options, std::string_view keyInput, bool fromFile);

// The longest input that can still give a text the cipher takes (2^31 - 1 characters).
std::uint64_t MaxInputBytes(const TCliOptions& options);

// A run whose every check has passed: write hands its whole output to put a piece at a time,
// and nothing in it fails but put, or the input file when it was changed after the checks. It
// holds the key by reference.
class TCliOutput {
  public:
    virtual ~TCliOutput() = default;
    virtual void write(const TPut& put) const = 0;
    // What the user is told of where a plain text came from (a simple block, unprotected and
    // not checked for changes; more than one block); empty when there is nothing to say.
    virtual std::string notice() const { return {}; }
};

// Checks the run whole and gives its output; throws TCommandError or textblock::TBlockError
// for a refused run, before any of the output exists.
std::unique_ptr<TCliOutput> RunCli(const TCliOptions& options, TInput input, std::string_view key);

}  // namespace tarnwort::cli
