// The command line of tarnwort-cli.
#pragma once

#include "app/Refusals.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace tarnwort::cli {

// A command line that cannot be run; exit status 2.
class TUsageError : public std::runtime_error {
  public:
    explicit TUsageError(const std::string& message) : std::runtime_error(message) {}
};

struct TCliOptions {
    bool encrypt = true;
    bool help = false;
    bool version = false;
    std::optional<std::string> in;   // nullopt or "-": standard input
    int inArgument = 0;              // where in is a plain argument, its place; messages omit it
    std::optional<std::string> out;  // nullopt or "-": standard output
    std::optional<std::string> keyFile;
    std::optional<int> keyFd;  // a descriptor that a script passes the key on
    int keyFileArgument = 0;   // the place of --key-file's value, by which messages name it
    bool sealedOnly = false;   // decrypt refuses anything but a sealed block
    bool binary = false;       // plain text as bytes, not UTF-8 text
    bool unsealed = false;     // the simple text block, not the sealed one
    bool raw = false;          // the cipher text as raw bytes, not a text block
    bool shown = false;        // the cipher text as the window shows it (UTF-8), not a text block
    bool toTerminal = false;   // the output goes to a terminal (not an option: main finds it)
    // The longest text, in the cipher's characters (not an option: smaller only in tests).
    std::uint64_t longest = kMaxTextLength;
};

TCliOptions ParseCliOptions(int argc, const char* const* argv);

extern const char* const kHelpText;
extern const char* const kVersionText;

}  // namespace tarnwort::cli
