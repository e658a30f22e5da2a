// The output file when the file system fails it: each call that places the file (openat,
// fsync, linkat, renameat) made to fail here, in this binary only, by defining it over the C
// library's. Every failure is reported once, with its cause, and leaves the old file and no
// other name behind; a way around (no /proc, no unnamed files) still gives the file.
#include "TestFolder.h"
#include "cli/CliFiles.h"
#include "text/CommandError.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

// The call to fail, how, and how many of its calls pass first; and how often it was made.
struct TFault {
    std::string call;
    int error = 0;
    int passing = 0;
    bool onlyProc = false;  // linkat: only the link through /proc/self/fd
    int calls = 0;
};
TFault g_fault;

bool fails(const char* call, const char* path = nullptr) {
    if (g_fault.call != call) {
        return false;
    }
    if (g_fault.onlyProc && (path == nullptr || std::strncmp(path, "/proc/", 6) != 0)) {
        return false;
    }
    ++g_fault.calls;
    if (g_fault.passing > 0) {
        --g_fault.passing;
        return false;
    }
    errno = g_fault.error;
    return true;
}

template <class F>
F next(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int fsync(int fd) {
    return fails("fsync") ? -1 : next<int (*)(int)>("fsync")(fd);
}

int renameat(int from, const char* old, int to, const char* name) {
    return fails("renameat")
               ? -1
               : next<int (*)(int, const char*, int, const char*)>("renameat")(from, old, to, name);
}

int linkat(int from, const char* old, int to, const char* name, int flags) {
    return fails("linkat", old) ? -1
                                : next<int (*)(int, const char*, int, const char*, int)>("linkat")(
                                      from, old, to, name, flags);
}

int openat(int folder, const char* path, int flags, ...) {
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list rest;
        va_start(rest, flags);
        mode = static_cast<mode_t>(va_arg(rest, int));
        va_end(rest);
    }
    if ((flags & O_TMPFILE) == O_TMPFILE && fails("openat")) {
        return -1;
    }
    return next<int (*)(int, const char*, int, ...)>("openat")(folder, path, flags, mode);
}

}  // extern "C"

namespace {

namespace fs = std::filesystem;
using tarnwort::cli::TTemporary;
using tarnwort::cli::WriteOutput;

class OutputFaults : public testing::TestWithParam<TTemporary> {
  protected:
    void SetUp() override {
        m_dir = testfolder::ForThisTest();
        g_fault = {};
    }
    void TearDown() override { g_fault = {}; }

    std::string path(const std::string& name) const { return (m_dir / name).string(); }
    std::string content(const std::string& name) const {
        return testfolder::ContentOf(m_dir / name);
    }
    std::vector<std::string> names() const { return testfolder::NamesIn(m_dir); }
    // The refusal of writing "neu" to name, or "" where it was written.
    std::string refusal(const std::string& name) const {
        try {
            WriteOutput(path(name), "neu", GetParam());
            return "";
        } catch (const tarnwort::TCommandError& e) {
            return e.what();
        }
    }

    fs::path m_dir;
};

// Each call failed, for a new name and over an old file: the cause in the message, the old
// file as it was, and nothing else in the folder.
TEST_P(OutputFaults, EachFailingCallLeavesTheOldFileAndNothingElse) {
    const struct {
        const char* call;
        int error;
        const char* reason;
        bool unnamedOnly;
    } rows[] = {
        {"fsync", EIO, "(Ein-/Ausgabefehler)", false},
        {"fsync", ENOSPC, "(kein Platz mehr auf dem Datenträger)", false},
        {"renameat", EIO, "(Ein-/Ausgabefehler)", false},
        {"linkat", ENOSPC, "(kein Platz mehr auf dem Datenträger)", false},
        {"linkat", EDQUOT, "(kein Platz mehr auf dem Datenträger)", false},
        {"openat", EACCES, "(keine Berechtigung)", true},
    };
    for (const auto& row : rows) {
        if (row.unnamedOnly && GetParam() == TTemporary::Named) {
            continue;
        }
        for (const bool replaces : {false, true}) {
            fs::remove_all(m_dir);
            fs::create_directories(m_dir);
            if (replaces) {
                std::ofstream(path("out")) << "vorher";
            }
            g_fault = {row.call, row.error};
            const std::string message = refusal("out");
            const int calls = g_fault.calls;
            g_fault = {};
            const std::string what = std::string(row.call) + " " + std::strerror(row.error) +
                                     (replaces ? ", replacing" : ", new");
            // A new name is linked, so that nothing that took it meanwhile is replaced; an old
            // file is renamed over (the named temporary's, or the unnamed file's short-lived
            // name).
            const bool named = GetParam() == TTemporary::Named;
            if ((std::string(row.call) == "renameat" && !replaces) ||
                (std::string(row.call) == "linkat" && replaces && named)) {
                EXPECT_EQ(message, "") << what;
                continue;
            }
            EXPECT_EQ(message, "Die Ausgabedatei lässt sich nicht schreiben: „" + path("out") +
                                   "“ " + row.reason)
                << what;
            EXPECT_EQ(calls, 1) << what << ": tried again";
            EXPECT_EQ(names(),
                      replaces ? std::vector<std::string>{"out"} : std::vector<std::string>{})
                << what;
            if (replaces) {
                EXPECT_EQ(content("out"), "vorher") << what;
            }
        }
    }
}

// Without /proc the unnamed file is linked by its descriptor, as a privileged user may; where
// that is refused too, the failure is reported and nothing is written.
TEST_P(OutputFaults, WithoutProcTheFileStillComes) {
    if (GetParam() == TTemporary::Named) {
        GTEST_SKIP() << "a named temporary needs no link";
    }
    for (const bool replaces : {false, true}) {
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        if (replaces) {
            std::ofstream(path("out")) << "vorher";
        }
        g_fault = {"linkat", ENOENT};
        g_fault.onlyProc = true;
        const std::string message = refusal("out");
        g_fault = {};
        if (::geteuid() == 0) {
            EXPECT_EQ(message, "") << replaces;
            EXPECT_EQ(content("out"), "neu") << replaces;
            EXPECT_EQ(names(), std::vector<std::string>{"out"}) << replaces;
        }
        // Neither way: refused, and the old file stays.
        std::ofstream(path("out")) << "vorher";
        g_fault = {"linkat", ENOENT};
        const std::string refused = refusal("out");
        g_fault = {};
        EXPECT_NE(refused, "") << replaces;
        EXPECT_EQ(content("out"), "vorher") << replaces;
        EXPECT_EQ(names(), std::vector<std::string>{"out"}) << replaces;
    }
}

// A file system without unnamed files gets a named temporary instead.
TEST_P(OutputFaults, WithoutUnnamedFilesANamedTemporary) {
    for (const int error : {EOPNOTSUPP, EISDIR, EINVAL}) {
        std::ofstream(path("out")) << "vorher";
        g_fault = {"openat", error};
        EXPECT_EQ(refusal("out"), "") << error;
        g_fault = {};
        EXPECT_EQ(content("out"), "neu") << error;
        EXPECT_EQ(names(), std::vector<std::string>{"out"}) << error;
    }
}

// A path with a folder in it, relative to the working folder, and a link to a socket.
TEST_P(OutputFaults, RelativePathsAndALinkToASocket) {
    const fs::path before = fs::current_path();
    fs::create_directories(m_dir / "sub");
    fs::current_path(m_dir);
    const std::string refused = refusal("sub/out.txt");
    std::error_code ignored;
    fs::current_path(before, ignored);
    EXPECT_EQ(refused, "");
    EXPECT_EQ(content("sub/out.txt"), "neu");
    EXPECT_EQ(fs::directory_iterator(m_dir / "sub")->path().filename(), "out.txt");

    const int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socket = path("socket");
    ASSERT_LT(socket.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socket.c_str(), socket.size() + 1);
    ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listening, 1), 0);
    fs::create_symlink("socket", m_dir / "link");
    std::string received;
    std::thread reader([&] {
        pollfd waiting{listening, POLLIN, 0};
        if (::poll(&waiting, 1, 5000) != 1) {
            return;  // nothing came
        }
        const int connection = ::accept(listening, nullptr, nullptr);
        char buffer[64];
        for (ssize_t got; (got = ::read(connection, buffer, sizeof buffer)) > 0;) {
            received.append(buffer, static_cast<std::size_t>(got));
        }
        ::close(connection);
    });
    EXPECT_EQ(refusal("link"), "");
    reader.join();
    ::close(listening);
    EXPECT_EQ(received, "neu");
}

INSTANTIATE_TEST_SUITE_P(Cli, OutputFaults, testing::Values(TTemporary::Unnamed, TTemporary::Named),
                         [](const auto& info) {
                             return info.param == TTemporary::Unnamed ? "Unnamed" : "Named";
                         });

}  // namespace
