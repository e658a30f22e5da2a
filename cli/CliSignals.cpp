#include "cli/CliSignals.h"

#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace tarnwort::cli {

namespace {

// Every signal whose default action ends the process and that comes from outside; with the
// real-time ones (SIGRTMIN..SIGRTMAX, numbers known only at run time) beside them.
constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,    SIGQUIT, SIGPIPE, SIGALRM, SIGTERM, SIGUSR1,
                                  SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU, SIGPOLL, SIGPWR};
// And those of a fault, which may also be sent.
constexpr int kFaultSignals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS};

#if defined(__SANITIZE_ADDRESS__)
#define TARNWORT_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define TARNWORT_SANITIZED 1
#endif
#endif

template <class Each>
void forEachEnding(Each each) {
    for (const int s : kEndingSignals) {
        each(s);
    }
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) {
        each(s);
    }
}
constexpr int kStopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

// A signal handler reaches nothing but these, so they cannot be passed in; they are written
// only while the signals are held.
volatile std::sig_atomic_t g_terminalFd = -1;
volatile std::sig_atomic_t g_deviceFd = -1;  // the terminal's lock, while a prompt holds it
termios g_terminal{};
termios g_quiet{};
const char* volatile g_prompt = nullptr;
volatile std::sig_atomic_t g_haveFile = 0;
char g_file[PATH_MAX + 1] = {};

void restoreTerminal() {
    if (g_terminalFd >= 0) {
        ::tcsetattr(g_terminalFd, TCSANOW, &g_terminal);
    }
}

void cleanUpAndDie(int signal) {
    restoreTerminal();
    if (g_haveFile != 0) {
        ::unlink(g_file);
    }
    // The handler was reset on entry: the signal, raised again, ends the process as it would
    // have without us, once the handler returns.
    ::raise(signal);
}

const char* volatile g_mappingStart = nullptr;
volatile std::size_t g_mappingSize = 0;

// A bus error in the mapped input: the file has become shorter than it was when it was mapped.
// A SIGBUS sent by another process, and any other fault, clean up and end the process as the
// signal does by default (a fault by running again on the return).
void mappingCutShort(int signal, siginfo_t* info, void* /*context*/) {
    const auto* at = static_cast<const char*>(info->si_addr);
    const char* start = g_mappingStart;
    const bool sent = info->si_code <= 0;  // SI_USER, SI_QUEUE, SI_TKILL: not a page's fault
    if (sent || start == nullptr || at < start || at >= start + g_mappingSize) {
        ::signal(signal, SIG_DFL);
        cleanUpAndDie(signal);
        return;
    }
    restoreTerminal();
    if (g_haveFile != 0) {
        ::unlink(g_file);
    }
    constexpr char kMessage[] =
        "tarnwort-cli: Die Eingabedatei ist kürzer geworden, während sie gelesen wurde.\n";
    [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    ::_exit(1);
}

void writePrompt() {
    if (const char* prompt = g_prompt; prompt != nullptr && g_terminalFd >= 0) {
        [[maybe_unused]] const ssize_t ignored = ::write(g_terminalFd, prompt, std::strlen(prompt));
    }
}

// Set when the process goes on after a stop at the prompt: what was typed before is dropped.
volatile std::sig_atomic_t g_begunAgain = 0;
// Set by goOn: the stop that stopHere let through did stop the process.
volatile std::sig_atomic_t g_wentOn = 0;

// The terminal's lock taken again (after another prompt that took it meanwhile, if one did),
// and no echo again.
void quietAgain() {
    if (g_deviceFd >= 0) {
        while (::flock(g_deviceFd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    if (g_terminalFd >= 0) {
        ::tcsetattr(g_terminalFd, TCSANOW, &g_quiet);
    }
}

// Ctrl+Z at the prompt: the terminal as it was while stopped; going on is goOn's.
void stopHere(int signal) {
    const int saved = errno;
    restoreTerminal();
    if (g_deviceFd >= 0) {
        ::flock(g_deviceFd, LOCK_UN);
    }
    // The signal again with its default action, let through here: the process stops on this
    // line and goes on after it (SIGCONT's handler runs first). A process group without a
    // shell to continue it (one that setsid started) is not stopped, and goes on at once: then
    // the terminal is made quiet again here, before anything more is typed into it.
    g_wentOn = 0;
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::signal(signal, stopHere);
    if (g_wentOn == 0) {
        quietAgain();
    }
    errno = saved;
}

// Going on after any stop (Ctrl+Z, or SIGSTOP, which cannot be caught): no echo again, in case
// the shell has set the terminal back meanwhile, and the answer begun again, as the screen
// that the shell drew on shows nothing of it; the prompt says so.
void goOn(int) {
    const int saved = errno;
    g_wentOn = 1;
    quietAgain();
    if (g_terminalFd >= 0) {
        g_begunAgain = 1;
        constexpr char kAgain[] = "\r\n(Nach dem Anhalten beginnt die Eingabe neu.)\r\n";
        [[maybe_unused]] const ssize_t ignored = ::write(g_terminalFd, kAgain, sizeof kAgain - 1);
        writePrompt();
    }
    errno = saved;
}

void setHandlers(const int (&signals)[3], void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for (const int s : signals) {
        sigaction(s, &action, nullptr);
    }
}

}  // namespace

TSignalsHeld::TSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    forEachEnding([&held](int s) { sigaddset(&held, s); });
    // A fault's signal sent meanwhile waits too; one that a fault raises cannot be held, and
    // ends the process as it would anyway.
    if (kCleansUpAfterFaults) {
        for (const int s : kFaultSignals) {
            sigaddset(&held, s);
        }
    }
    sigprocmask(SIG_BLOCK, &held, &m_previous);
}

TSignalsHeld::~TSignalsHeld() {
    sigprocmask(SIG_SETMASK, &m_previous, nullptr);
}

#if defined(TARNWORT_SANITIZED)
const bool kCleansUpAfterFaults = false;
#else
const bool kCleansUpAfterFaults = true;
#endif

namespace {

void cleanUpOn(int signal) {
    struct sigaction action {};
    action.sa_handler = cleanUpAndDie;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

}  // namespace

void InstallSignalCleanup() {
    forEachEnding([](int s) {
        struct sigaction old {};
        // A signal that was ignored when we started (nohup) stays ignored.
        if (sigaction(s, nullptr, &old) == 0 && old.sa_handler != SIG_IGN) {
            cleanUpOn(s);
        }
    });
    if (kCleansUpAfterFaults) {
        for (const int s : kFaultSignals) {
            cleanUpOn(s);
        }
    }
    signal(SIGXFSZ, SIG_IGN);
}

void GuardPrompt(int fd, int device, const termios& saved, const termios& quiet) {
    {
        const TSignalsHeld held;
        g_terminal = saved;
        g_quiet = quiet;
        g_terminalFd = fd;
        g_deviceFd = device;
    }
    setHandlers(kStopSignals, stopHere);
    struct sigaction action {};
    action.sa_handler = goOn;
    sigemptyset(&action.sa_mask);
    sigaction(SIGCONT, &action, nullptr);
}

void GuardTerminal(int fd, const termios& saved) {
    const TSignalsHeld held;
    g_terminal = saved;
    g_terminalFd = fd;
}

void SetPromptText(const char* prompt) {
    g_prompt = prompt;
}

bool TakeBegunAgain() {
    const TSignalsHeld held;
    const bool again = g_begunAgain != 0;
    g_begunAgain = 0;
    return again;
}

void ReleasePrompt() {
    setHandlers(kStopSignals, SIG_DFL);
    signal(SIGCONT, SIG_DFL);
    const TSignalsHeld held;
    g_terminalFd = -1;
    g_deviceFd = -1;
    g_prompt = nullptr;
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

void GuardMapping(const void* start, std::size_t size) {
    {
        const TSignalsHeld held;
        g_mappingStart = static_cast<const char*>(start);
        g_mappingSize = size;
    }
    struct sigaction action {};
    action.sa_sigaction = mappingCutShort;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, nullptr);
}

void ReleaseMapping() {
    if (kCleansUpAfterFaults) {
        cleanUpOn(SIGBUS);
    } else {
        ::signal(SIGBUS, SIG_DFL);
    }
    const TSignalsHeld held;
    g_mappingStart = nullptr;
    g_mappingSize = 0;
}

}  // namespace tarnwort::cli
