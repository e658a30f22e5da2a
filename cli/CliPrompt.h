// The key asked for on the controlling terminal.
#pragma once

#include "secret/Secret.h"

#include <optional>

namespace tarnwort::cli {

using secret::TSecret;

// Asks "Schlüssel: " on the controlling terminal without echo, for a key of any length, and
// with twice once more ("Schlüssel wiederholen: "); a mismatch throws TCommandError. Holds an
// exclusive lock on the terminal for the whole exchange, gives the terminal back as it was
// found on every path, and keeps echo off across a stop (Ctrl+Z) and fg. nullopt without a
// terminal.
std::optional<TSecret> PromptKey(bool twice);

}  // namespace tarnwort::cli
