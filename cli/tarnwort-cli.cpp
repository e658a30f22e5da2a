// tarnwort-cli: Tarnwort's cipher on the command line, with cipher texts as text blocks.
#include "cli/CliFiles.h"
#include "cli/CliOptions.h"
#include "cli/CliRun.h"
#include "ui/FailureText.h"

#include <cstdio>
#include <exception>

namespace {

void complain(const std::string& message) {
    std::fprintf(stderr, "tarnwort-cli: %s\n", message.c_str());
}

int usageError(const std::string& message) {
    complain(message);
    complain("„tarnwort-cli --help“ zeigt die Aufrufe.");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tarnwort::cli;
    TCliOptions options;
    try {
        options = ParseCliOptions(argc, argv);
    } catch (const TUsageError& e) {
        return usageError(e.what());
    }
    if (options.help) {
        std::fputs(kHelpText, stdout);
        return 0;
    }
    try {
        std::optional<std::string> keyInput =
            options.keyFile ? std::optional(ReadKeyFile(*options.keyFile)) : PromptKey();
        if (!keyInput) {
            return usageError(
                "Kein Schlüssel: --key-file DATEI angeben oder am Terminal aufrufen.");
        }
        const std::string key = KeyBytes(options, *keyInput);
        std::string input = options.in ? ReadFile(*options.in) : ReadStandardInput();
        const std::string output = RunCli(options, std::move(input), key);
        if (options.out) {
            WriteFileAtomically(*options.out, output);
        } else {
            WriteStandardOutput(output);
        }
        return 0;
    } catch (...) {
        complain(tarnwort::WithFullStop(tarnwort::FailureText(std::current_exception())));
        return 1;
    }
}
