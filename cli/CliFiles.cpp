#include "cli/CliFiles.h"

#include "ui/CommandError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace tarnwort::cli {

namespace {

[[noreturn]] void fileError(const std::string& what, const std::string& path, int error) {
    throw TCommandError(what + " „" + path + "“ (" + std::strerror(error) + ")");
}

std::string readAll(int fd, const std::string& name) {
    std::string data;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        data.reserve(static_cast<std::size_t>(info.st_size));  // no doubling past the size
    }
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got == 0) {
            return data;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            fileError("Fehler beim Lesen von", name, errno);
        }
        data.append(buffer.data(), static_cast<std::size_t>(got));
    }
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

}  // namespace

std::string ReadFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        fileError("Die Datei lässt sich nicht öffnen:", path, errno);
    }
    try {
        std::string data = readAll(fd, path);
        ::close(fd);
        return data;
    } catch (...) {
        ::close(fd);
        throw;
    }
}

std::string ReadStandardInput() {
    return readAll(STDIN_FILENO, "der Standardeingabe");
}

void WriteStandardOutput(std::string_view data) {
    if (!writeAll(STDOUT_FILENO, data)) {
        fileError("Fehler beim Schreiben auf", "die Standardausgabe", errno);
    }
}

void WriteFileAtomically(const std::string& path, std::string_view data) {
    const std::filesystem::path target(path);
    std::string name = target.filename().string();
    name.insert(0, 1, '.');
    name.append(".tarnwort-XXXXXX");
    std::string temp = (target.parent_path() / name).string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        fileError("Die Ausgabedatei lässt sich nicht anlegen:", path, errno);
    }
    // The new file gets the mode of the one it replaces, else the usual one.
    struct stat existing {};
    mode_t mode = 0;
    if (::stat(path.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    const bool written = ::fchmod(fd, mode) == 0 && writeAll(fd, data) && ::fsync(fd) == 0;
    const int error = errno;
    if (::close(fd) != 0 || !written || ::rename(temp.c_str(), path.c_str()) != 0) {
        const int failure = written ? errno : error;
        ::unlink(temp.c_str());
        fileError("Die Ausgabedatei lässt sich nicht schreiben:", path, failure);
    }
}

std::string ReadKeyFile(const std::string& path) {
    std::string key = ReadFile(path);
    if (key.ends_with("\r\n")) {
        key.resize(key.size() - 2);
    } else if (key.ends_with('\n')) {
        key.pop_back();
    }
    return key;
}

std::optional<std::string> PromptKey() {
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    termios saved{};
    if (::tcgetattr(fd, &saved) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    writeAll(fd, "Schlüssel: ");
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    quiet.c_lflag |= ECHONL;
    ::tcsetattr(fd, TCSAFLUSH, &quiet);
    std::string key;
    char c = 0;
    while (::read(fd, &c, 1) == 1 && c != '\n') {
        key.push_back(c);
    }
    ::tcsetattr(fd, TCSAFLUSH, &saved);
    ::close(fd);
    return key;
}

}  // namespace tarnwort::cli
