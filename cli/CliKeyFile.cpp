// The key from a file or a descriptor that a script gives, never from the text's own input.
#include "cli/CliFd.h"
#include "cli/CliFileSupport.h"
#include "cli/CliFiles.h"
#include "text/CommandError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace tarnwort::cli {

namespace {

// The key's bytes from fd, less one trailing line end; subject names it in the refusals, as the
// subject of a sentence, and sameAsText is the refusal where it is the text's own input.
TSecret readKey(int fd, const TWords& subject, std::uint64_t maxBytes,
                const std::optional<TFileId>& text, TReason sameAsText) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        throw TCommandError(TReason::KeyNotOpen, {subject});
    }
    if (text && info.st_dev == text->device && info.st_ino == text->inode) {
        throw TCommandError(sameAsText, {subject});
    }
    TSecret key(ReadAll(fd, subject, maxBytes, true));
    std::string& k = key.value();
    if (k.ends_with("\r\n")) {
        k.resize(k.size() - 2);
    } else if (k.ends_with('\n')) {
        k.pop_back();
    }
    if (k.empty()) {
        throw TCommandError(TReason::KeyEmpty, {subject});
    }
    return key;
}

}  // namespace

std::optional<TFileId> TextInputId(const std::optional<std::string>& in) {
    struct stat info {};
    if (in ? ::stat(in->c_str(), &info) != 0 : ::fstat(STDIN_FILENO, &info) != 0) {
        return std::nullopt;
    }
    return TFileId{info.st_dev, info.st_ino};
}

TSecret ReadKeyFile(const std::string& path, int argument, std::uint64_t maxBytes,
                    const std::optional<TFileId>& text) {
    const std::string number = std::to_string(argument);
    const TFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        throw TCommandError(
            argument > 0 ? TReason::KeyFileArgumentUnopenable : TReason::KeyFileUnopenable,
            {argument > 0 ? number : path, FileErrorReason(errno)});
    }
    const TWords subject =
        argument > 0 ? TWords("Die Schlüsseldatei (Argument " + number + ")",
                              "The key file (argument " + number + ")")
                     : TWords("Die Schlüsseldatei „" + path + "“", "The key file “" + path + "”");
    return readKey(fd.get(), subject, maxBytes, text, TReason::KeyFileIsText);
}

TSecret ReadKeyDescriptor(int fd, const std::optional<TFileId>& text, bool textOnStandardInput) {
    const std::string number = std::to_string(fd);
    const TWords subject("Der Dateideskriptor " + number, "File descriptor " + number);
    if (::isatty(fd) == 1) {
        throw TCommandError(TReason::KeyDescriptorTerminal, {subject});
    }
    return readKey(
        fd, subject, kMaxKeyBytes, text,
        textOnStandardInput ? TReason::KeyIsStandardInput : TReason::KeyDescriptorIsText);
}

}  // namespace tarnwort::cli
