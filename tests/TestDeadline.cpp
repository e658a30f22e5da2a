// Every test of a binary that links this ends within its deadline: one that runs past it (a
// loop that no longer ends, a wait for output that never comes) ends the binary at once with
// the test's name, instead of running until CTest's timeout kills it without one. An alarm
// watches, which a forked child does not inherit; no test of these binaries uses one itself.
#include "TestDeadline.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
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
    }
    void OnTestEnd(const testing::TestInfo& /*test*/) override { ::alarm(0); }
};

const bool g_installed = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new TDeadline);
    return true;
}();

}  // namespace

namespace testdeadline {

void StartedChild(pid_t pid) {
    for (volatile pid_t& child : g_children) {
        if (child == 0) {
            child = pid;
            return;
        }
    }
}

void EndedChild(pid_t pid) {
    for (volatile pid_t& child : g_children) {
        if (child == pid) {
            child = 0;
        }
    }
}

}  // namespace testdeadline
