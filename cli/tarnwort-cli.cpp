// tarnwort-cli: Tarnwort's cipher on the command line, with cipher texts as text blocks.
#include "cli/CliFiles.h"
#include "cli/CliOptions.h"
#include "cli/CliRun.h"
#include "cli/CliSignals.h"
#include "text/FailureText.h"

#include <malloc.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <limits>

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
    // No core file and no debugger of another user sees the key.
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    // A run holds a few texts of the input's size one after the other, each given back before
    // the next: from the heap and kept there, the next one takes the same pages instead of
    // new ones that the kernel must clear first.
    ::mallopt(M_MMAP_MAX, 0);
    ::mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
    InstallSignalCleanup();
    TCliOptions options;
    try {
        options = ParseCliOptions(argc, argv);
    } catch (const TUsageError& e) {
        return usageError(e.what());
    }
    try {
        if (options.help) {
            WriteStandardOutput(kHelpText);
            return 0;
        }
        std::optional<TSecret> keyInput =
            options.keyFile ? std::optional(ReadKeyFile(*options.keyFile)) : PromptKey();
        if (!keyInput) {
            return usageError(
                "Kein Schlüssel: --key-file DATEI angeben oder am Terminal aufrufen.");
        }
        const TSecret key(KeyBytes(options, keyInput->view(), options.keyFile.has_value()));
        keyInput.reset();
        const std::uint64_t maxBytes = MaxInputBytes(options);
        std::string input =
            options.in ? ReadFile(*options.in, maxBytes) : ReadStandardInput(maxBytes);
        options.toTerminal = !options.out && ::isatty(STDOUT_FILENO) == 1;
        const std::unique_ptr<TCliOutput> output = RunCli(options, std::move(input), key.view());
        const auto write = [&output](const TPut& put) { output->write(put); };
        if (options.out) {
            WriteOutput(*options.out, write);
        } else {
            WriteStandardOutput(write);
        }
        return 0;
    } catch (...) {
        complain(tarnwort::WithFullStop(tarnwort::FailureText(std::current_exception())));
        return 1;
    }
}
