#include "cli/CliFd.h"
#include "cli/CliFileSupport.h"
#include "cli/CliFiles.h"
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
#include <string>
#include <vector>

namespace tarnwort::cli {

namespace {

[[noreturn]] void writeError(const std::string& path, int error) {
    FileError("Die Ausgabedatei lässt sich nicht schreiben:", path, error);
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Whether the folder is sticky and everyone may write to it (/tmp), and an entry of it belongs
// neither to the user nor to the folder's owner: another user could have put it there.
bool foreignInStickyFolder(const std::string& folderPath, const struct stat& entry,
                           const std::string& path) {
    struct stat folder {};
    if (::stat(folderPath.c_str(), &folder) != 0) {
        writeError(path, errno);
    }
    const bool stickyForAll = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return stickyForAll && entry.st_uid != ::geteuid() && entry.st_uid != folder.st_uid;
}

// The path of the file that path names, past every symbolic link in any of its folders and at
// its end; the links stay as they are. As many links are followed as the kernel follows (40).
// The kernel's rule for links (fs.protected_symlinks), which following them here would bypass,
// holds for each: in a sticky folder that everyone may write to, a link is followed only where
// it belongs to the user or to the folder's owner. Otherwise another user could plant one
// there, or make a folder of the path one, and make the output land where that user reads it.
constexpr int kMaxLinks = 40;
std::string followLinks(const std::string& path) {
    std::vector<std::string> rest;  // the components still to walk, the next one last
    const auto push = [&rest](const std::string& part) {
        std::vector<std::string> parts;
        for (std::size_t from = 0; from <= part.size();) {
            const std::size_t slash = std::min(part.find('/', from), part.size());
            if (slash > from) {
                parts.push_back(part.substr(from, slash - from));
            }
            from = slash + 1;
        }
        rest.insert(rest.end(), parts.rbegin(), parts.rend());
    };
    push(path);
    std::string at = path.starts_with('/') ? "" : ".";
    const auto folder = [&at] { return at.empty() ? std::string("/") : at; };
    for (int hops = 0; !rest.empty();) {
        const std::string part = std::move(rest.back());
        rest.pop_back();
        const std::string next = at + "/" + part;
        struct stat info {};
        if (part == "." || part == ".." || ::lstat(next.c_str(), &info) != 0 ||
            !S_ISLNK(info.st_mode)) {
            at = next;
            continue;
        }
        if (++hops > kMaxLinks) {
            writeError(path, ELOOP);
        }
        if (foreignInStickyFolder(folder(), info, path)) {
            throw TCommandError("Die Ausgabedatei „" + path +
                                "“ führt über eine symbolische Verknüpfung eines anderen "
                                "Benutzers in einem für alle beschreibbaren Ordner; ihr wird "
                                "nicht gefolgt.");
        }
        std::string target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(next.c_str(), target.data(), target.size());
        if (length < 0) {
            writeError(path, errno);
        }
        target.resize(static_cast<std::size_t>(length));
        if (target.starts_with('/')) {
            at.clear();
        }
        push(target);
    }
    return at.empty() ? "/" : at;
}

// The pieces of write into fd; a failed write ends it with the path's error.
void writeThrough(int fd, const TWrite& write, const std::string& path) {
    write([&](std::string_view piece) {
        if (!WriteAll(fd, piece)) {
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

void WriteOutput(const std::string& path, std::string_view data, TTemporary temporary) {
    WriteOutput(
        path, [data](const TPut& put) { put(data); }, temporary);
}

void WriteOutput(const std::string& path, const TWrite& write, TTemporary temporary) {
    const std::string target = followLinks(path);
    struct stat info {};
    // As the kernel's rules for FIFOs and files (fs.protected_fifos, protected_regular), which
    // guard only opens that may create: another user's FIFO, socket or file in a sticky folder
    // that everyone may write to is not written into.
    if (::lstat(target.c_str(), &info) == 0 && !S_ISDIR(info.st_mode) && !S_ISCHR(info.st_mode) &&
        !S_ISBLK(info.st_mode) && foreignInStickyFolder(folderOf(target), info, path)) {
        throw TCommandError("Die Ausgabedatei „" + path +
                            "“ gehört einem anderen Benutzer und liegt in einem für alle "
                            "beschreibbaren Ordner; in sie wird nicht geschrieben.");
    }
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

}  // namespace tarnwort::cli
