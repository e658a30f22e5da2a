#include "cli/CliFd.h"
#include "cli/CliFileSupport.h"
#include "cli/CliFiles.h"
#include "cli/CliOutputPath.h"
#include "cli/CliSignals.h"
#include "text/CommandError.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace tarnwort::cli {

namespace {

[[noreturn]] void writeError(const std::string& path, int error) {
    OutputError(path, error);
}

// The pieces of write into fd; a failed write ends it with the path's error.
void writeThrough(int fd, const TWrite& write, const std::string& path) {
    write([&](std::string_view piece) {
        if (!WriteAll(fd, piece)) {
            writeError(path, errno);
        }
    });
}

// The path by which the kernel reaches the object that fd holds, whatever its name is now.
std::string selfPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

// Writes into a device, FIFO or socket as it is: the object that was judged, opened again
// through its descriptor (a FIFO's open waits for a reader, as a shell's does), never by its
// name. Without /proc, by its name, and only where that gives the same object.
void writeInto(const TTarget& t, const TWrite& write, const std::string& path) {
    int fd = -1;
    const std::string self = selfPath(t.object.get());
    if (S_ISSOCK(t.info.st_mode)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, self.c_str(), self.size() + 1);  // short, whatever path is
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0 &&
            ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            const int error = errno;
            ::close(fd);
            writeError(path, error);
        }
    } else {
        fd = ::open(self.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT) {
            fd = ::openat(t.folder.get(), t.name.c_str(),
                          O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
            struct stat opened {};
            if (fd >= 0 && (::fstat(fd, &opened) != 0 || opened.st_dev != t.info.st_dev ||
                            opened.st_ino != t.info.st_ino)) {
                ::close(fd);
                throw TCommandError(TReason::OutputReplaced, {path});
            }
        }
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

// Gives the complete unnamed file fd the name: at once where the name is new (failing where
// something took it meanwhile), else under a short-lived name that is renamed over the old file.
bool nameUnnamed(int fd, int folder, const std::string& name, bool replaces) {
    if (!replaces) {
        // A name that was free when it was looked at; what took it meanwhile stays.
        return linkUnnamed(fd, folder, name);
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

// Puts a new file, all of write's output, at the target's name: replacing the regular file
// there (existing), or under a name that is new, which nothing may take meanwhile.
void placeFile(const TTarget& t, const TWrite& write, const struct stat* existing,
               TTemporary temporary, const std::string& path) {
    const int folder = t.folder.get();
    mode_t mode = 0;
    if (existing != nullptr) {
        mode = existing->st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }

    std::string named;  // the named temporary's name in the folder, where there is one
    int fd = -1;
    if (temporary == TTemporary::Unnamed) {
        fd = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            writeError(path, errno);
        }
    }
    std::string guarded;  // its path, for the signal handler
    if (fd < 0) {
        const TSignalsHeld held;
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            named = randomName();
            fd = ::openat(folder, named.c_str(),
                          O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd < 0 && errno != EEXIST) {
                writeError(path, errno);
            }
        }
        if (fd < 0) {
            writeError(path, EEXIST);
        }
        guarded = t.folderPath + "/" + named;
        GuardFile(guarded.c_str());
    }
    TFd file(fd);
    const auto removeNamed = [&] {
        if (!named.empty()) {
            const TSignalsHeld held;
            ::unlinkat(folder, named.c_str(), 0);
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
        bool placed = false;
        if (named.empty()) {
            placed = nameUnnamed(fd, folder, t.name, existing != nullptr);
        } else if (existing != nullptr) {
            placed = ::renameat(folder, named.c_str(), folder, t.name.c_str()) == 0;
        } else {
            // A new name is taken by a link, which fails where something took it meanwhile.
            placed = ::linkat(folder, named.c_str(), folder, t.name.c_str(), 0) == 0;
            if (placed) {
                ::unlinkat(folder, named.c_str(), 0);
            }
        }
        if (!placed) {
            fail(errno);
        }
        if (!named.empty()) {
            ReleaseFile();
        }
    }
    file.close();
    ::fsync(folder);  // the new name survives a crash
}

}  // namespace

void WriteOutput(const std::string& path, std::string_view data, TTemporary temporary) {
    WriteOutput(
        path, [data](const TPut& put) { put(data); }, temporary);
}

std::optional<int> DescriptorNamed(const std::string& path) {
    if (path == "/dev/stdin" || path == "/dev/stdout" || path == "/dev/stderr") {
        return path == "/dev/stdin" ? 0 : path == "/dev/stdout" ? 1 : 2;
    }
    const std::string self = "/proc/" + std::to_string(::getpid()) + "/fd/";
    for (const std::string& folder : {std::string("/dev/fd/"), std::string("/proc/self/fd/"),
                                      std::string("/proc/thread-self/fd/"), self}) {
        if (path.size() > folder.size() && path.size() <= folder.size() + 9 &&
            path.starts_with(folder) &&
            std::all_of(path.begin() + static_cast<std::ptrdiff_t>(folder.size()), path.end(),
                        [](char c) { return c >= '0' && c <= '9'; })) {
            return std::stoi(path.substr(folder.size()));
        }
    }
    return std::nullopt;
}

void WriteOutput(const std::string& path, const TWrite& write, TTemporary temporary) {
    if (path.empty()) {
        throw TCommandError(TReason::OutputNameEmpty);
    }
    // A descriptor the caller opened is written into as it stands, as the shell's > and >>
    // do: appending where it was opened for appending, and nothing replaced.
    if (const std::optional<int> fd = DescriptorNamed(path)) {
        if (::fcntl(*fd, F_GETFL) < 0) {
            writeError(path, errno);
        }
        writeThrough(*fd, write, path);
        return;
    }
    const bool folderName = path.ends_with('/');
    const TTarget t = ResolveOutput(path);
    if (t.object.get() < 0) {
        if (folderName) {
            writeError(path, ENOENT);  // a folder's name, and there is no such folder
        }
        placeFile(t, write, nullptr, temporary, path);
        return;
    }
    if (S_ISDIR(t.info.st_mode)) {
        writeError(path, EISDIR);
    }
    if (folderName) {
        writeError(path, ENOTDIR);
    }
    // As the kernel's rules for FIFOs and files (fs.protected_fifos, protected_regular), which
    // guard only opens that may create: another user's FIFO, socket or file in a sticky folder
    // that others may write to is not written into.
    if (!S_ISCHR(t.info.st_mode) && !S_ISBLK(t.info.st_mode) &&
        ForeignInStickyFolder(t.folder.get(), t.info, path)) {
        throw TCommandError(TReason::OutputOfOther, {path});
    }
    if (S_ISREG(t.info.st_mode)) {
        placeFile(t, write, &t.info, temporary, path);
    } else {
        writeInto(t, write, path);
    }
}

}  // namespace tarnwort::cli
