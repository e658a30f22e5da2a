// The key asked for on the controlling terminal.
#pragma once

#include "secret/Secret.h"

#include <sys/types.h>

#include <optional>
#include <string>

namespace tarnwort::cli {

using secret::TSecret;

// Asks "Schlüssel: " on the controlling terminal without echo, for a key of any length, and
// with twice once more ("Schlüssel wiederholen: "); a mismatch throws TCommandError. Holds an
// exclusive lock on the terminal for the whole exchange, gives the terminal back as it was
// found on every path, and keeps echo off across a stop (Ctrl+Z) and fg. nullopt without a
// terminal.
std::optional<TSecret> PromptKey(bool twice);

// For a run that reads its input before it asks (decrypt at the end of "encrypt | decrypt"):
// echo goes off on the controlling terminal now, so that a key typed ahead while the input is
// still coming (while the run before it seals) is never shown; the prompt gives the terminal
// back as it was found here. The settings are taken under the terminal's lock, so that they
// are the terminal's own and not another prompt's. Does nothing without a terminal.
void EchoOffUntilPrompt();

// The path of a terminal device by its number: a pseudo-terminal's /dev/pts/N (N of up to 20
// bits in its major 136, or as older kernels counted them, 256 to each of the majors 136-143) or
// a virtual console's /dev/ttyN; nullopt for any other device.
std::optional<std::string> TerminalDevicePath(dev_t device);

}  // namespace tarnwort::cli
