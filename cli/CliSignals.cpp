#include "cli/CliSignals.h"

#include <termios.h>
#include <unistd.h>

#include <climits>
#include <cstring>

namespace tarnwort::cli {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// A signal handler reaches nothing but these, so they cannot be passed in; they are written
// only while the signals are held.
volatile std::sig_atomic_t g_terminalFd = -1;
termios g_terminal{};
volatile std::sig_atomic_t g_haveFile = 0;
char g_file[PATH_MAX + 1] = {};

void cleanUpAndDie(int signal) {
    if (g_terminalFd >= 0) {
        ::tcsetattr(g_terminalFd, TCSANOW, &g_terminal);
    }
    if (g_haveFile != 0) {
        ::unlink(g_file);
    }
    // The handler was reset on entry: the signal, raised again, ends the process as it would
    // have without us, once the handler returns.
    ::raise(signal);
}

}  // namespace

TSignalsHeld::TSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (const int s : kSignals) {
        sigaddset(&held, s);
    }
    sigprocmask(SIG_BLOCK, &held, &m_previous);
}

TSignalsHeld::~TSignalsHeld() {
    sigprocmask(SIG_SETMASK, &m_previous, nullptr);
}

void InstallSignalCleanup() {
    struct sigaction action {};
    action.sa_handler = cleanUpAndDie;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (const int s : kSignals) {
        struct sigaction old {};
        // A signal that was ignored when we started (nohup) stays ignored.
        if (sigaction(s, nullptr, &old) == 0 && old.sa_handler != SIG_IGN) {
            sigaction(s, &action, nullptr);
        }
    }
    signal(SIGXFSZ, SIG_IGN);
}

void GuardTerminal(int fd, const termios& saved) {
    const TSignalsHeld held;
    g_terminal = saved;
    g_terminalFd = fd;
}

void ReleaseTerminal() {
    const TSignalsHeld held;
    g_terminalFd = -1;
}

void GuardFile(const char* path) {
    const TSignalsHeld held;
    const std::size_t length = std::strlen(path);
    if (length < sizeof g_file) {
        std::memcpy(g_file, path, length + 1);
        g_haveFile = 1;
    }
}

void ReleaseFile() {
    const TSignalsHeld held;
    g_haveFile = 0;
}

}  // namespace tarnwort::cli
