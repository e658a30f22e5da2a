// tarnwort-cli run as a program, in a folder of its own per test.
#pragma once

#include "TestDeadline.h"
#include "TestFolder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace clitest {

namespace fs = std::filesystem;

struct TResult {
    int status;
    std::string out;
    std::string err;
};

class Cli : public testing::Test {
  protected:
    void SetUp() override {
        m_dir = testfolder::ForThisTest();
        write("key", "Wiesen\n");
    }

    // A run that the test started and did not wait for (it failed first) ends with it.
    void TearDown() override {
        for (const auto& [pid, command] : m_started) {
            // Only a child that still runs (one waited for already is not a child any more).
            if (waitpid(pid, nullptr, WNOHANG) == 0) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
            testdeadline::EndedChild(pid);
        }
        m_started.clear();
    }

    std::string path(const std::string& name) const { return (m_dir / name).string(); }

    void write(const std::string& name, std::string_view data) const {
        std::ofstream(path(name), std::ios::binary) << data;
    }

    std::string read(const std::string& name) const { return testfolder::ContentOf(m_dir / name); }

    // Starts the program in a session of its own (so without a controlling terminal), with
    // standard input from `input`; kClosedInput closes it instead (0<&-).
    static constexpr std::string_view kClosedInput{"\0(closed)", 9};
    pid_t start(std::vector<std::string> args, std::string_view input = {},
                std::string stdoutPath = {}) const {
        write("stdin", input);
        if (stdoutPath.empty()) {
            stdoutPath = path("stdout");
        }
        refuseOutsideFolder(args, stdoutPath);
        args.insert(args.begin(), TARNWORT_CLI);
        if (m_user) {
            // As a user without privileges: the ways that root alone has are not taken.
            const std::string id = std::to_string(*m_user);
            args.insert(args.begin(), {"/usr/bin/setpriv", "--reuid=" + id, "--regid=" + id,
                                       "--clear-groups", "--"});
        }
        std::vector<char*> argv;
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        if (input == kClosedInput) {
            posix_spawn_file_actions_addclose(&files, 0);
        } else {
            posix_spawn_file_actions_addopen(&files, 0, path("stdin").c_str(), O_RDONLY, 0);
        }
        posix_spawn_file_actions_addopen(&files, 1, stdoutPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&files, 2, path("stderr").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // In the test's folder, so that a relative name stays there too.
        posix_spawn_file_actions_addchdir_np(&files, m_dir.c_str());
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
        pid_t pid = 0;
        EXPECT_EQ(posix_spawn(&pid, argv[0], &files, &attributes, argv.data(), environ), 0);
        for (const std::string& a : args) {
            m_started[pid] += a + " ";
        }
        testdeadline::StartedChild(pid);
        posix_spawn_file_actions_destroy(&files);
        posix_spawnattr_destroy(&attributes);
        return pid;
    }

    // A test writes nothing outside its own folder, whatever the program under it does: every
    // output it names is in the folder (relative names are, as the program runs there), or a
    // descriptor of the program's own, or the controlling terminal that a program started in a
    // session of its own does not have. A device of the machine (/dev/full) is never one.
    void refuseOutsideFolder(const std::vector<std::string>& args,
                             const std::string& stdoutPath) const {
        std::vector<std::string> outputs = {stdoutPath};
        for (std::size_t i = 0; i < args.size(); ++i) {
            if ((args[i] == "--out" || args[i] == "-o") && i + 1 < args.size()) {
                outputs.push_back(args[i + 1]);
            } else if (args[i].starts_with("--out=")) {
                outputs.push_back(args[i].substr(6));
            }
        }
        const std::string folder = m_dir.string() + "/";
        for (const std::string& out : outputs) {
            const bool own = out.empty() || out == "-" || out == "/dev/stdout" ||
                             out == "/dev/stderr" || out == "/dev/tty" ||
                             out.starts_with("/dev/fd/") || out.starts_with("/proc/self/fd/");
            const bool inside = out.starts_with('/') ? out.starts_with(folder)
                                                     : out.find("..") == std::string::npos;
            if (!own && !inside) {
                throw std::logic_error("a test's output outside its folder: " + out);
            }
        }
    }

    // Waits for the program; a status of -1 means that a signal ended it. A run that hangs
    // (a broken reader waiting for input that never comes) is killed after kHang and fails
    // the test with its command line, so that the suite fails fast and says which case hung;
    // its status is then -2. Every later run of the binary is given a second only: the fault
    // that made one hang makes the others hang too.
    static constexpr std::chrono::seconds kHang{10};
    static inline bool s_hung = false;
    TResult finish(pid_t pid) const {
        const std::optional<int> status = waitStatus(pid);
        if (!status) {
            return {-2, read("stdout"), read("stderr")};
        }
        return {WIFEXITED(*status) ? WEXITSTATUS(*status) : -1, read("stdout"), read("stderr")};
    }

    // The wait status of the program, within kHang; nullopt where it hung and was killed.
    std::optional<int> waitStatus(pid_t pid) const {
        int status = 0;
        const auto deadline =
            std::chrono::steady_clock::now() + (s_hung ? std::chrono::seconds(1) : kHang);
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                testdeadline::EndedChild(pid);
                ADD_FAILURE() << "hung and was killed: " << m_started[pid];
                m_started.erase(pid);
                s_hung = true;
                return std::nullopt;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        m_started.erase(pid);
        testdeadline::EndedChild(pid);
        return status;
    }

    TResult run(std::vector<std::string> args, std::string_view input = {},
                std::string stdoutPath = {}) const {
        return finish(start(std::move(args), input, std::move(stdoutPath)));
    }

    // The names in the test's folder.
    std::vector<std::string> names() const { return testfolder::NamesIn(m_dir); }

    TResult withKey(std::vector<std::string> args, std::string_view input = {}) const {
        args.push_back("--key-file");
        args.push_back(path("key"));
        return run(std::move(args), input);
    }

    fs::path m_dir;
    mutable std::map<pid_t, std::string> m_started;  // the command line of each running child
    std::optional<unsigned> m_user;  // the program runs as this user, where one is set
};

}  // namespace clitest
