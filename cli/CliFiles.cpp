#include "cli/CliFiles.h"

#include "cli/CliFd.h"
#include "cli/CliSignals.h"
#include "text/CommandError.h"
#include "text/Refusals.h"
#include "textblock/Secret.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace tarnwort::cli {

namespace {

using textblock::AppendWiping;
using textblock::Wipe;

[[noreturn]] void fileError(const std::string& what, const std::string& path, int error) {
    throw TCommandError(what + " „" + path + "“ (" + FileErrorReason(error) + ")");
}

[[noreturn]] void writeError(const std::string& path, int error) {
    fileError("Die Ausgabedatei lässt sich nicht schreiben:", path, error);
}

std::string readAll(int fd, const std::string& name, std::uint64_t maxBytes, bool secret) {
    std::string data;
    struct stat info {};
    std::size_t expected = 0;  // a regular file's size
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        if (static_cast<std::uint64_t>(info.st_size) > maxBytes) {
            RefuseTooLong();
        }
        expected = static_cast<std::size_t>(info.st_size);
        data.reserve(expected + 1);  // no growth past the size
    }
    if (!secret && expected > 0) {
        // A regular file straight into its place: one copy less than through the buffer.
        data.resize(expected);
        std::size_t filled = 0;
        while (filled < data.size()) {
            const ssize_t got = ::read(fd, data.data() + filled, data.size() - filled);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                fileError("Fehler beim Lesen von", name, errno);
            }
            if (got == 0) {
                break;
            }
            filled += static_cast<std::size_t>(got);
        }
        data.resize(filled);
        if (filled < expected) {
            return data;  // it was cut short while it was read
        }
    }
    std::vector<char> buffer(secret ? 4096 : 1 << 20);
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            const int error = errno;
            if (secret) {
                Wipe(data);
            }
            fileError("Fehler beim Lesen von", name, error);
        }
        if (got == 0) {
            break;
        }
        if (secret) {
            AppendWiping(data, {buffer.data(), static_cast<std::size_t>(got)});
        } else {
            data.append(buffer.data(), static_cast<std::size_t>(got));
        }
        if (data.size() > maxBytes) {
            RefuseTooLong();
        }
    }
    if (secret) {
        textblock::WipeBytes(buffer.data(), buffer.size());
    }
    return data;
}

bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t put = ::write(fd, data.data(), data.size());
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

// The key's bytes from what name names, less one trailing line end; subject names it in the
// refusal of an empty key.
TSecret readKey(int fd, const std::string& name, const std::string& subject) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        throw TCommandError(subject + " ist nicht offen.");
    }
    TSecret key(readAll(fd, name, std::numeric_limits<std::int32_t>::max(), true));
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

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The kernel's rule for symbolic links (fs.protected_symlinks), which following a link here
// would bypass: in a sticky folder that everyone may write to (/tmp), a link is followed only
// where it belongs to the user or to the folder's owner. Otherwise another user could plant
// one there and make the output land where that user reads it.
void refuseForeignLink(const std::string& link, const struct stat& info, const std::string& path) {
    struct stat folder {};
    if (::stat(folderOf(link).c_str(), &folder) != 0) {
        writeError(path, errno);
    }
    const bool stickyForAll = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    if (stickyForAll && info.st_uid != ::geteuid() && info.st_uid != folder.st_uid) {
        throw TCommandError("Die Ausgabedatei „" + path +
                            "“ ist eine symbolische Verknüpfung eines anderen Benutzers in einem "
                            "für alle beschreibbaren Ordner; ihr wird nicht gefolgt.");
    }
}

// The path of the file that path names, past every symbolic link; the links stay as they are.
std::string followLinks(const std::string& path) {
    std::string at = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (::lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return at;
        }
        refuseForeignLink(at, info, path);
        std::string target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(at.c_str(), target.data(), target.size());
        if (length < 0) {
            writeError(path, errno);
        }
        target.resize(static_cast<std::size_t>(length));
        at = target.starts_with('/') ? target : folderOf(at) + "/" + target;
    }
    writeError(path, ELOOP);
}

// The pieces of write into fd; a failed write ends it with the path's error.
void writeThrough(int fd, const TWrite& write, const std::string& path) {
    write([&](std::string_view piece) {
        if (!writeAll(fd, piece)) {
            writeError(path, errno);
        }
    });
}

// Writes into a device, FIFO or socket as it is.
void writeInto(const std::string& path, const TWrite& write, const struct stat& info) {
    int fd = -1;
    if (S_ISSOCK(info.st_mode)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path.size() >= sizeof address.sun_path) {
            writeError(path, ENAMETOOLONG);
        }
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0 &&
            ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            const int error = errno;
            ::close(fd);
            writeError(path, error);
        }
    } else {
        fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    }
    if (fd < 0) {
        writeError(path, errno);
    }
    TFd file(fd);
    writeThrough(fd, write, path);
    if (!file.close()) {
        writeError(path, errno);
    }
}

// Links the unnamed file fd into the folder under name; fails with EEXIST where name exists.
bool linkUnnamed(int fd, int folder, const std::string& name) {
    char self[32];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    if (::linkat(AT_FDCWD, self, folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        return true;
    }
    // Without /proc, as a privileged user can.
    return errno == ENOENT && ::linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0;
}

std::string randomName() {
    unsigned char random[8] = {};
    if (::getrandom(random, sizeof random, 0) != sizeof random) {
        std::memset(random, 0, sizeof random);
        const auto pid = static_cast<unsigned>(::getpid());
        std::memcpy(random, &pid, sizeof pid);
    }
    std::string name = ".tarnwort-";
    for (const unsigned char b : random) {
        name += "0123456789abcdef"[b >> 4];
        name += "0123456789abcdef"[b & 15];
    }
    return name;
}

// Gives the complete unnamed file fd the name: at once where the name is new, else under a
// short-lived name that is renamed over the old file.
bool nameUnnamed(int fd, int folder, const std::string& name, bool replaces) {
    if (!replaces && linkUnnamed(fd, folder, name)) {
        return true;
    }
    if (!replaces && errno != EEXIST) {
        return false;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temporary = randomName();
        if (!linkUnnamed(fd, folder, temporary)) {
            if (errno == EEXIST) {
                continue;
            }
            return false;
        }
        if (::renameat(folder, temporary.c_str(), folder, name.c_str()) == 0) {
            return true;
        }
        const int error = errno;
        ::unlinkat(folder, temporary.c_str(), 0);
        errno = error;
        return false;
    }
    errno = EEXIST;
    return false;
}

void replaceFile(const std::string& path, const TWrite& write, const struct stat* existing,
                 TTemporary temporary) {
    const std::string folderPath = folderOf(path);
    const std::string name = nameOf(path);
    TFd folder(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) {
        writeError(path, errno);
    }
    mode_t mode = 0;
    if (existing != nullptr) {
        mode = existing->st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }

    std::string named;  // the named temporary's path, where there is one
    int fd = -1;
    if (temporary == TTemporary::Unnamed) {
        fd = ::openat(folder.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            writeError(path, errno);
        }
    }
    if (fd < 0) {
        const TSignalsHeld held;
        named = (folderPath == "/" ? "" : folderPath) + "/.tarnwort-XXXXXX";
        fd = ::mkstemp(named.data());
        if (fd < 0) {
            writeError(path, errno);
        }
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        GuardFile(named.c_str());
    }
    TFd file(fd);
    const auto removeNamed = [&] {
        if (!named.empty()) {
            const TSignalsHeld held;
            ::unlink(named.c_str());
            ReleaseFile();
            named.clear();
        }
    };
    const auto fail = [&](int error) {
        removeNamed();
        writeError(path, error);
    };

    if (existing != nullptr &&
        (existing->st_uid != ::geteuid() || existing->st_gid != ::getegid())) {
        [[maybe_unused]] const int ignored = ::fchown(fd, existing->st_uid, existing->st_gid);
    }
    try {
        writeThrough(fd, write, path);
    } catch (...) {
        removeNamed();
        throw;
    }
    // Only its owner can read the temporary (0600) until it is complete and takes its place.
    if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) {
        fail(errno);
    }
    {
        const TSignalsHeld held;  // no signal between the file's naming and its place
        const bool unnamed = named.empty();
        const bool placed =
            unnamed ? nameUnnamed(fd, folder.get(), name, existing != nullptr)
                    : ::renameat(AT_FDCWD, named.c_str(), folder.get(), name.c_str()) == 0;
        if (!placed) {
            fail(errno);
        }
        if (!unnamed) {
            ReleaseFile();
        }
    }
    file.close();
    ::fsync(folder.get());  // the new name survives a crash
}

}  // namespace

std::string FileErrorReason(int error) {
    switch (error) {
        case ENOENT:
            return "Datei oder Ordner nicht gefunden";
        case EACCES:
        case EPERM:
            return "keine Berechtigung";
        case EISDIR:
            return "das ist ein Ordner";
        case ENOTDIR:
            return "ein Teil des Pfads ist kein Ordner";
        case ENOSPC:
        case EDQUOT:
            return "kein Platz mehr auf dem Datenträger";
        case EROFS:
            return "das Dateisystem ist schreibgeschützt";
        case ENAMETOOLONG:
            return "der Name ist zu lang";
        case EFBIG:
            return "die Datei wird zu groß";
        case ELOOP:
            return "zu viele symbolische Verknüpfungen";
        case EIO:
            return "Ein-/Ausgabefehler";
        case ENXIO:
        case ECONNREFUSED:
            return "niemand nimmt die Daten entgegen";
        case EPIPE:
            return "der Empfänger hat geschlossen";
        default:
            return std::strerror(error);
    }
}

std::string ReadFile(const std::string& path, std::uint64_t maxBytes) {
    const TFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        fileError("Die Datei lässt sich nicht öffnen:", path, errno);
    }
    return readAll(fd.get(), path, maxBytes, false);
}

std::string ReadFile(const std::string& path, std::uint64_t maxBytes, int argument) {
    const std::string name = "der Eingabedatei (Argument " + std::to_string(argument) + ")";
    const TFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        throw TCommandError("Die Eingabedatei (Argument " + std::to_string(argument) +
                            ") lässt sich nicht öffnen (" + FileErrorReason(errno) +
                            "); ihr Name wird nicht wiederholt, da er ein Schlüssel sein könnte.");
    }
    return readAll(fd.get(), name, maxBytes, false);
}

std::string ReadStandardInput(std::uint64_t maxBytes) {
    return readAll(STDIN_FILENO, "der Standardeingabe", maxBytes, false);
}

void WriteStandardOutput(std::string_view data) {
    WriteStandardOutput([data](const TPut& put) { put(data); });
}

void WriteStandardOutput(const TWrite& write) {
    write([](std::string_view piece) {
        if (!writeAll(STDOUT_FILENO, piece)) {
            throw TCommandError("Fehler beim Schreiben auf die Standardausgabe (" +
                                FileErrorReason(errno) + ")");
        }
    });
}

void WriteOutput(const std::string& path, std::string_view data, TTemporary temporary) {
    WriteOutput(
        path, [data](const TPut& put) { put(data); }, temporary);
}

void WriteOutput(const std::string& path, const TWrite& write, TTemporary temporary) {
    const std::string target = followLinks(path);
    struct stat info {};
    if (::stat(target.c_str(), &info) != 0) {
        if (errno != ENOENT) {
            writeError(path, errno);
        }
        if (nameOf(target).empty()) {
            writeError(path, EISDIR);
        }
        replaceFile(target, write, nullptr, temporary);
    } else if (S_ISDIR(info.st_mode)) {
        writeError(path, EISDIR);
    } else if (S_ISREG(info.st_mode)) {
        replaceFile(target, write, &info, temporary);
    } else {
        writeInto(target, write, info);
    }
}

TSecret ReadKeyFile(const std::string& path) {
    const TFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        fileError("Die Schlüsseldatei lässt sich nicht öffnen:", path, errno);
    }
    return readKey(fd.get(), path, "Die Schlüsseldatei „" + path + "“");
}

TSecret ReadKeyDescriptor(int fd) {
    return readKey(fd, "Dateideskriptor " + std::to_string(fd),
                   "Der Dateideskriptor " + std::to_string(fd));
}

}  // namespace tarnwort::cli
