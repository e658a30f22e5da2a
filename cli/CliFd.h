// A file descriptor of tarnwort-cli, closed on every path.
#pragma once

#include <unistd.h>

namespace tarnwort::cli {

class TFd {
  public:
    explicit TFd(int fd) : m_fd(fd) {}
    ~TFd() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    TFd(TFd&& other) noexcept : m_fd(other.release()) {}
    TFd& operator=(TFd&& other) noexcept {
        reset(other.release());
        return *this;
    }
    int get() const { return m_fd; }
    // Gives the descriptor up, unclosed.
    int release() {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    // Takes fd in place of the one held, which is closed.
    void reset(int fd) {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        m_fd = fd;
    }
    // Closes now, so that a failing close is seen; false with errno set.
    bool close() {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

  private:
    int m_fd;
};

}  // namespace tarnwort::cli
