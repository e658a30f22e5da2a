// Every test of a binary that links this ends within its deadline: one that runs past it (a
// loop that no longer ends, a wait for output that never comes) ends the binary at once with
// the test's name, instead of running until CTest's timeout kills it without one. A thread
// watches, so that the signals which the tests themselves use stay theirs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

std::chrono::seconds deadline() {
    const char* set = std::getenv("TARNWORT_TEST_DEADLINE");
    const long seconds = set != nullptr ? std::strtol(set, nullptr, 10) : 0;
    return std::chrono::seconds(seconds > 0 ? seconds : TARNWORT_TEST_DEADLINE_SECONDS);
}

// The watch outlives GoogleTest's listeners, which are destroyed at exit while it waits.
class TWatch {
  public:
    TWatch() : m_seconds(deadline()) {
        std::thread([this] { watch(); }).detach();
    }

    void OnTestStart(const testing::TestInfo& test) {
        const std::lock_guard lock(m_mutex);
        m_running = std::string(test.test_suite_name()) + "." + test.name();
        m_until = Clock::now() + m_seconds;
        m_changed.notify_one();
    }
    void OnTestEnd() {
        const std::lock_guard lock(m_mutex);
        m_running.clear();
        m_changed.notify_one();
    }

  private:
    [[noreturn]] void watch() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            if (m_running.empty()) {
                m_changed.wait(lock);
            } else if (m_changed.wait_until(lock, m_until) == std::cv_status::timeout &&
                       !m_running.empty() && Clock::now() >= m_until) {
                std::fprintf(stderr, "\n%s ran past its deadline of %lld s.\n", m_running.c_str(),
                             static_cast<long long>(m_seconds.count()));
                std::fflush(stderr);
                std::_Exit(1);
            }
        }
    }

    const std::chrono::seconds m_seconds;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::string m_running;
    Clock::time_point m_until;
};

class TDeadline : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo& test) override { m_watch->OnTestStart(test); }
    void OnTestEnd(const testing::TestInfo&) override { m_watch->OnTestEnd(); }
    TWatch* m_watch = new TWatch;  // never destroyed
};

const bool g_installed = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new TDeadline);
    return true;
}();

}  // namespace
