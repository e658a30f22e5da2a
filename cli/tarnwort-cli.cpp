// tarnwort-cli: Tarnwort's cipher on the command line, with cipher texts as text blocks.
#include "app/FailureText.h"
#include "app/Sealing.h"
#include "cli/CliFiles.h"
#include "cli/CliOptions.h"
#include "cli/CliPrompt.h"
#include "cli/CliRun.h"
#include "cli/CliSignals.h"
#include "text/CommandError.h"

#include <fcntl.h>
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

using tarnwort::cli::TCliOptions;
using tarnwort::cli::TSecret;

// The key from --key-file or --key-fd as it stands, else asked for at the terminal (twice for
// encrypt, since a mistyped key makes a sealed block unopenable).
std::optional<TSecret> keyInputOf(const TCliOptions& o) {
    using namespace tarnwort::cli;
    // The key never comes from the text's own input.
    const std::optional<TFileId> text = TextInputId(o.in);
    if (o.keyFile) {
        return ReadKeyFile(*o.keyFile, o.keyFileArgument, kMaxKeyBytes, text);
    }
    if (o.keyFd) {
        return ReadKeyDescriptor(*o.keyFd, text, !o.in.has_value());
    }
    return PromptKey(o.encrypt);
}

// Raw bytes would drive the terminal and are of no use there.
void refuseRawToTerminal(const TCliOptions& o) {
    const bool rawOutput = o.encrypt ? o.raw : o.binary;
    if (rawOutput && o.toTerminal) {
        throw tarnwort::TCommandError(o.encrypt ? tarnwort::TReason::RawCipherToTerminal
                                                : tarnwort::TReason::RawPlainToTerminal);
    }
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
    // A standard stream that the caller closed (0<&-) is /dev/null: otherwise the first file
    // or terminal opened would take its number, and be read or written as that stream.
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF &&
            ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY) != fd) {
            return 1;
        }
    }
    TCliOptions options;
    try {
        options = ParseCliOptions(argc, argv);
    } catch (const TUsageError& e) {
        return usageError(e.what());
    }
    try {
        if (options.help || options.version) {
            WriteStandardOutput(options.help ? kHelpText : kVersionText);
            return 0;
        }
        // Standard output, or a descriptor named as the output, may be a terminal.
        options.toTerminal =
            ::isatty(options.out ? DescriptorNamed(*options.out).value_or(-1) : STDOUT_FILENO) == 1;
        refuseRawToTerminal(options);
        const std::uint64_t maxBytes = MaxInputBytes(options);
        // A regular file is read where it stands, by both commands.
        const auto readInput = [&]() -> TInput {
            if (!options.in) {
                return MapStandardInput(maxBytes);
            }
            return options.inArgument > 0 ? MapFile(*options.in, maxBytes, options.inArgument)
                                          : MapFile(*options.in, maxBytes);
        };
        // Decrypt reads its input before it asks: in "encrypt | decrypt" the second prompt
        // waits until the first one has its key and the block has come.
        TInput input;
        if (!options.encrypt) {
            // A key typed ahead while the input still comes is not shown.
            if (!options.keyFile && !options.keyFd && ::isatty(STDIN_FILENO) != 1) {
                EchoOffUntilPrompt();
            }
            input = readInput();
        }
        std::optional<TSecret> keyInput = keyInputOf(options);
        if (!keyInput) {
            return usageError(
                "Kein Schlüssel: --key-file DATEI oder --key-fd N angeben oder am Terminal "
                "aufrufen.");
        }
        const TSecret key(KeyBytes(options, keyInput->view(),
                                   options.keyFile.has_value() || options.keyFd.has_value()));
        keyInput.reset();
        if (options.encrypt) {
            const bool sealing = !options.raw && !options.unsealed && !options.shown;
            if (const auto warning = tarnwort::ShippedKeyWarning(key.view()); sealing && warning) {
                complain("Warnung: " + tarnwort::GermanOf(*warning));
            }
            input = readInput();
        }
        const std::unique_ptr<TCliOutput> output = RunCli(options, std::move(input), key.view());
        if (const std::string notice = output->notice(); !notice.empty()) {
            complain("Hinweis: " + notice);
        }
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
