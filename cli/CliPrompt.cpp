#include "cli/CliPrompt.h"

#include "cli/CliFd.h"
#include "cli/CliSignals.h"
#include "secret/Secret.h"
#include "text/CommandError.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace tarnwort::cli {

namespace {

using secret::AppendWiping;
using secret::Wipe;

void writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t put = ::write(fd, data.data(), data.size());
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return;
        }
        data.remove_prefix(static_cast<std::size_t>(put));
    }
}

// The terminal device itself (/dev/pts/N, /dev/ttyN) behind /dev/tty, whose own inode every
// terminal shares: a lock on it would make prompts on other terminals wait. -1 where it cannot
// be found or opened.
int openTerminalDevice(int tty) {
    unsigned int device = 0;
    if (::ioctl(tty, TIOCGDEV, &device) != 0) {
        return -1;
    }
    const std::optional<std::string> path = TerminalDevicePath(device);
    struct stat info {};
    if (!path || ::stat(path->c_str(), &info) != 0 || !S_ISCHR(info.st_mode) ||
        info.st_rdev != device) {
        return -1;
    }
    return ::open(path->c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
}

// One line without echo, with erasing of a character, a word and the line done here: the
// terminal's own line editing would cut a line at 4095 bytes.
TSecret readLine(int tty, const termios& saved) {
    TSecret key;
    std::string& k = key.value();
    const auto eraseCharacter = [&k] {
        while (!k.empty() && (static_cast<unsigned char>(k.back()) & 0xC0) == 0x80) {
            k.pop_back();  // the continuation bytes of a UTF-8 character
        }
        if (!k.empty()) {
            k.pop_back();
        }
    };
    char buffer[4096];
    bool done = false;
    while (!done) {
        const ssize_t got = ::read(tty, buffer, sizeof buffer);
        if (TakeBegunAgain()) {
            Wipe(k);  // typed before a stop: the prompt, drawn again, asks afresh
        }
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;  // a stop and a continue, or the terminal's settings put back
        }
        if (got <= 0) {
            break;
        }
        for (ssize_t i = 0; i < got && !done; ++i) {
            const auto c = static_cast<cc_t>(buffer[i]);
            if (c == '\n' || c == '\r' || c == saved.c_cc[VEOF]) {
                done = true;
            } else if (c == saved.c_cc[VERASE] || c == 0x7F || c == '\b') {
                eraseCharacter();
            } else if (c == saved.c_cc[VKILL]) {
                Wipe(k);
            } else if (c == saved.c_cc[VWERASE]) {
                while (!k.empty() && k.back() == ' ') {
                    k.pop_back();
                }
                while (!k.empty() && k.back() != ' ') {
                    eraseCharacter();
                }
            } else {
                AppendWiping(k, {&buffer[i], 1});
            }
        }
    }
    secret::WipeBytes(buffer, sizeof buffer);
    return key;
}

// The terminal as it was found, and the lock, given back on every path.
class TQuietTerminal {
  public:
    TQuietTerminal(int tty, int device, const termios& saved)
        : m_tty(tty), m_device(device), m_saved(saved) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON);
        quiet.c_cc[VMIN] = 1;
        quiet.c_cc[VTIME] = 0;
        GuardPrompt(tty, device, saved, quiet);
        ::tcsetattr(tty, TCSAFLUSH, &quiet);
    }
    ~TQuietTerminal() {
        ::tcsetattr(m_tty, TCSAFLUSH, &m_saved);
        ReleasePrompt();
        if (m_device >= 0) {
            ::flock(m_device, LOCK_UN);
        }
    }
    TQuietTerminal(const TQuietTerminal&) = delete;
    TQuietTerminal& operator=(const TQuietTerminal&) = delete;

  private:
    int m_tty;
    int m_device;
    termios m_saved;
};

void lock(int device) {
    if (device >= 0) {
        while (::flock(device, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
}

// The terminal as EchoOffUntilPrompt found it, for the prompt to give back, and where it is.
std::optional<termios> g_found;
int g_foundFd = -1;

// A run that ends before its prompt (its input refused) gives the terminal back as well.
void giveBackFound() {
    if (g_found && g_foundFd >= 0) {
        ::tcsetattr(g_foundFd, TCSANOW, &*g_found);
    }
}

}  // namespace

std::optional<std::string> TerminalDevicePath(dev_t device) {
    const unsigned int major = ::major(device);
    const unsigned int minor = ::minor(device);
    if (major == 136) {
        return "/dev/pts/" + std::to_string(minor);
    }
    if (major > 136 && major <= 143 && minor < 256) {
        return "/dev/pts/" + std::to_string((major - 136) * 256 + minor);
    }
    if (major == 4 && minor < 64) {
        return "/dev/tty" + std::to_string(minor);
    }
    return std::nullopt;
}

void EchoOffUntilPrompt() {
    const TFd tty(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (tty.get() < 0 || ::isatty(tty.get()) != 1) {
        return;
    }
    const TFd device(openTerminalDevice(tty.get()));
    lock(device.get());
    termios found{};
    if (::tcgetattr(tty.get(), &found) == 0) {
        termios quiet = found;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        g_found = found;
        g_foundFd = ::fcntl(tty.get(), F_DUPFD_CLOEXEC, 0);
        // A signal that ends the run meanwhile gives the terminal back as it was found.
        GuardTerminal(g_foundFd, found);
        std::atexit(giveBackFound);
        ::tcsetattr(tty.get(), TCSANOW, &quiet);
    }
    if (device.get() >= 0) {
        ::flock(device.get(), LOCK_UN);
    }
}

std::optional<TSecret> PromptKey(bool twice) {
    const TFd tty(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (tty.get() < 0 || ::isatty(tty.get()) != 1) {
        return std::nullopt;
    }
    // One prompt at a time on a terminal (encrypt | decrypt, both asking), for the whole
    // exchange; the settings are taken once the lock is held, so that they are the terminal's
    // own and not another prompt's (or, where echo went off before, as they were then).
    const TFd device(openTerminalDevice(tty.get()));
    lock(device.get());
    termios saved{};
    if (::tcgetattr(tty.get(), &saved) != 0) {
        return std::nullopt;
    }
    if (g_found) {
        saved = *g_found;
        g_found.reset();  // given back by the prompt from here on
    }
    std::optional<TSecret> key;
    {
        const TQuietTerminal quiet(tty.get(), device.get(), saved);
        // A mistyped repetition is asked for again, both keys, as often as people expect.
        constexpr int kAttempts = 3;
        for (int attempt = 1;; ++attempt) {
            SetPromptText("Schlüssel: ");
            writeAll(tty.get(), "Schlüssel: ");
            key = readLine(tty.get(), saved);
            writeAll(tty.get(), "\n");  // the line that Enter or Ctrl+D did not end
            if (!twice) {
                break;
            }
            SetPromptText("Schlüssel wiederholen: ");
            writeAll(tty.get(), "Schlüssel wiederholen: ");
            const TSecret again = readLine(tty.get(), saved);
            writeAll(tty.get(), "\n");
            if (again.view() == key->view()) {
                break;
            }
            if (attempt == kAttempts) {
                throw TCommandError(TReason::KeysDiffer);
            }
            writeAll(tty.get(), "Die Schlüssel stimmen nicht überein; bitte noch einmal.\n");
        }
    }
    return key;
}

}  // namespace tarnwort::cli
