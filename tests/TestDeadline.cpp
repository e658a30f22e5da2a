// Every test of a binary that links this ends within its deadline: one that runs past it (a
// loop that no longer ends, a wait for output that never comes) ends the binary at once with
// the test's name, instead of running until CTest's timeout kills it without one. An alarm
// watches, which a forked child does not inherit; no test of these binaries uses one itself.
// Where the code under test blocks or ignores the alarm, a watchdog process of its own ends the
// binary a little later, and the children it started, whatever the binary does.
#include "TestDeadline.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

char g_message[512];
std::size_t g_length = 0;
volatile pid_t g_children[64] = {};

void ranPast(int /*signal*/) {
    [[maybe_unused]] const ssize_t put = ::write(STDERR_FILENO, g_message, g_length);
    for (const volatile pid_t& child : g_children) {
        if (child > 0) {
            ::kill(child, SIGKILL);
        }
    }
    std::_Exit(1);
}

unsigned deadlineSeconds() {
    const char* set = std::getenv("TARNWORT_TEST_DEADLINE");
    const long seconds = set != nullptr ? std::strtol(set, nullptr, 10) : 0;
    return seconds > 0 ? static_cast<unsigned>(seconds) : TARNWORT_TEST_DEADLINE_SECONDS;
}

// What the binary tells its watchdog: a test began (with its deadline and name), it ended, or a
// child began or ended.
struct TNote {
    enum { kBegan, kEnded, kChild, kChildEnded } what;
    long value;  // the deadline's seconds, or the child
    char name[400];
};
int g_watchdog = -1;  // the pipe's end where the binary writes

void tell(const TNote& note) {
    if (g_watchdog >= 0) {
        [[maybe_unused]] const ssize_t put = ::write(g_watchdog, &note, sizeof note);
    }
}

class TDeadline : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo& test) override {
        const unsigned seconds = deadlineSeconds();
        const int length =
            std::snprintf(g_message, sizeof g_message, "\n%s.%s ran past its deadline of %u s.\n",
                          test.test_suite_name(), test.name(), seconds);
        g_length = std::min(sizeof g_message - 1, static_cast<std::size_t>(std::max(length, 0)));
        struct sigaction action {};
        action.sa_handler = ranPast;
        ::sigaction(SIGALRM, &action, nullptr);
        ::alarm(seconds);
        TNote note{TNote::kBegan, static_cast<long>(seconds), {}};
        std::snprintf(note.name, sizeof note.name, "%s.%s", test.test_suite_name(), test.name());
        tell(note);
    }
    void OnTestEnd(const testing::TestInfo& /*test*/) override {
        ::alarm(0);
        tell({TNote::kEnded, 0, {}});
    }
};

// The watchdog: past a test's deadline and a grace of five seconds, the binary and its children
// are killed with the test's name said; it ends with the binary.
[[noreturn]] void watch(int notes, pid_t binary) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != binary) {
        ::_exit(0);
    }
    pid_t children[64] = {};
    TNote running{};
    bool inTest = false;
    long long left = -1;  // milliseconds
    for (;;) {
        pollfd p{notes, POLLIN, 0};
        const auto waited = std::chrono::steady_clock::now();
        const int ready = ::poll(&p, 1, inTest ? static_cast<int>(std::max(0LL, left)) : -1);
        if (ready == 0) {
            char said[512];
            const int length = std::snprintf(said, sizeof said,
                                             "\n%s ran past its deadline of %ld s; the watchdog "
                                             "ends it.\n",
                                             running.name, running.value);
            [[maybe_unused]] const ssize_t put =
                ::write(STDERR_FILENO, said, static_cast<std::size_t>(std::max(length, 0)));
            for (const pid_t child : children) {
                if (child > 0) {
                    ::kill(child, SIGKILL);
                }
            }
            ::kill(binary, SIGKILL);
            ::_exit(0);
        }
        TNote note{};
        if (ready < 0 || ::read(notes, &note, sizeof note) != sizeof note) {
            ::_exit(0);  // the binary has ended
        }
        if (inTest) {
            left -= std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - waited)
                        .count();
        }
        switch (note.what) {
            case TNote::kBegan:
                running = note;
                inTest = true;
                left = (note.value + 5) * 1000LL;
                break;
            case TNote::kEnded:
                inTest = false;
                break;
            case TNote::kChild:
                for (pid_t& child : children) {
                    if (child == 0) {
                        child = static_cast<pid_t>(note.value);
                        break;
                    }
                }
                break;
            case TNote::kChildEnded:
                for (pid_t& child : children) {
                    if (child == note.value) {
                        child = 0;
                    }
                }
                break;
        }
    }
}

void startWatchdog() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return;
    }
    const pid_t binary = ::getpid();
    const pid_t dog = ::fork();
    if (dog == 0) {
        ::close(ends[1]);
        watch(ends[0], binary);
    }
    ::close(ends[0]);
    if (dog > 0) {
        g_watchdog = ends[1];
    } else {
        ::close(ends[1]);
    }
}

const bool g_installed = [] {
    startWatchdog();
    testing::UnitTest::GetInstance()->listeners().Append(new TDeadline);
    return true;
}();

}  // namespace

namespace testdeadline {

void StartedChild(pid_t pid) {
    tell({TNote::kChild, static_cast<long>(pid), {}});
    for (volatile pid_t& child : g_children) {
        if (child == 0) {
            child = pid;
            return;
        }
    }
}

void EndedChild(pid_t pid) {
    tell({TNote::kChildEnded, static_cast<long>(pid), {}});
    for (volatile pid_t& child : g_children) {
        if (child == pid) {
            child = 0;
        }
    }
}

}  // namespace testdeadline
