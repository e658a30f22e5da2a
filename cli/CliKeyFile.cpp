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
// subject of a sentence.
TSecret readKey(int fd, const std::string& subject, std::uint64_t maxBytes,
                const std::optional<TFileId>& text, const std::string& sameAsText) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        throw TCommandError(subject + " ist nicht offen.");
    }
    if (text && info.st_dev == text->device && info.st_ino == text->inode) {
        throw TCommandError(subject + sameAsText);
    }
    TSecret key(ReadAll(fd, subject, maxBytes, true));
    std::string& k = key.value();
    if (k.ends_with("\r\n")) {
        k.resize(k.size() - 2);
    } else if (k.ends_with('\n')) {
        k.pop_back();
    }
    if (k.empty()) {
        throw TCommandError(subject + " ist leer.");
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
    const std::string place =
        argument > 0 ? " (Argument " + std::to_string(argument) + ")" : " „" + path + "“";
    const TFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        throw TCommandError("Die Schlüsseldatei" + place + " lässt sich nicht öffnen (" +
                            FileErrorReason(errno) + ").");
    }
    return readKey(fd.get(), "Die Schlüsseldatei" + place, maxBytes, text,
                   " ist die Datei, aus der der Text kommt: den Schlüssel in einer anderen "
                   "Datei geben.");
}

TSecret ReadKeyDescriptor(int fd, const std::optional<TFileId>& text, bool textOnStandardInput) {
    const std::string subject = "Der Dateideskriptor " + std::to_string(fd);
    if (::isatty(fd) == 1) {
        throw TCommandError(subject +
                            " ist ein Terminal, das den Schlüssel beim Tippen zeigen würde: ohne "
                            "--key-fd fragt tarnwort-cli selbst, ohne Echo.");
    }
    return readKey(fd, subject, kMaxKeyBytes, text,
                   textOnStandardInput
                       ? " ist die Standardeingabe, aus der der Text kommt: den Schlüssel auf "
                         "einem anderen Deskriptor oder mit --key-file geben."
                       : " ist die Datei, aus der der Text kommt: den Schlüssel auf einem "
                         "anderen Deskriptor oder mit --key-file geben.");
}

}  // namespace tarnwort::cli
