// A test that blocks the alarm and never ends is ended by the watchdog all the same, with its
// name: run by deadline-test.sh, which starts this binary with a short deadline.
#include <gtest/gtest.h>

#include <unistd.h>
#include <csignal>
#include <cstdlib>

namespace {

TEST(Deadline, AHungTestThatBlocksTheAlarmIsEnded) {
    if (std::getenv("TARNWORT_DEADLINE_SELF_TEST") == nullptr) {
        GTEST_SKIP() << "run by deadline-test.sh";
    }
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, nullptr);
    for (;;) {
        ::pause();
    }
}

}  // namespace
