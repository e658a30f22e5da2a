// The output file of tarnwort-cli through both kinds of temporary: the unnamed one, and the
// named one that file systems without unnamed files get. A signal or a file-size limit in the
// middle of the writing leaves the old file and nothing else.
#include "TestFolder.h"
#include "cli/CliFileSupport.h"
#include "cli/CliFiles.h"
#include "cli/CliOptions.h"
#include "cli/CliPrompt.h"
#include "cli/CliRun.h"
#include "cli/CliSignals.h"
#include "text/CommandError.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/inotify.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using tarnwort::cli::TTemporary;
using tarnwort::cli::WriteOutput;

class OutputFile : public testing::TestWithParam<TTemporary> {
  protected:
    void SetUp() override {
        m_dir = testfolder::ForThisTest();
        std::ofstream(out()) << "vorher";
    }
    std::string out() const { return (m_dir / "out").string(); }
    std::string content() const { return testfolder::ContentOf(out()); }
    std::vector<std::string> names() const { return testfolder::NamesIn(m_dir); }
    bool writing(pid_t pid) const {
        if (GetParam() == TTemporary::Named) {
            return names().size() >= 2;
        }
        std::error_code error;
        for (const auto& fd :
             fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
            const std::string target = fs::read_symlink(fd.path(), error).string();
            if (target.starts_with(m_dir.string()) && target.ends_with("(deleted)")) {
                return true;
            }
        }
        return false;
    }

    fs::path m_dir;
};

TEST_P(OutputFile, ReplacesTheFileAndKeepsItsMode) {
    ::chmod(out().c_str(), 0604);
    WriteOutput(out(), "neu", GetParam());
    EXPECT_EQ(content(), "neu");
    struct stat info {};
    ::stat(out().c_str(), &info);
    EXPECT_EQ(info.st_mode & 07777, 0604u);
    WriteOutput((m_dir / "neu").string(), "auch", GetParam());
    EXPECT_EQ(names().size(), 2u);
}

// In a child process, which the signal ends: each signal whose default ends a process, the
// real-time ones and those of a fault among them (sent here; a fault raised ends the same way).
// The temporary, while it is written, is its owner's only.
TEST_P(OutputFile, ASignalWhileWritingLeavesTheOldFile) {
    ::chmod(out().c_str(), 0644);
    std::vector<int> signals = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,  SIGPIPE, SIGALRM,
                                SIGUSR1, SIGUSR2, SIGXCPU, SIGRTMIN, SIGRTMAX};
    if (tarnwort::cli::kCleansUpAfterFaults) {
        signals.insert(signals.end(), {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS});
    }
    for (const int signal : signals) {
        const std::string data(256 << 20, 'x');
        const pid_t pid = ::fork();
        if (pid == 0) {
            const rlimit noCore{0, 0};  // the faults' core files are of no use here
            ::setrlimit(RLIMIT_CORE, &noCore);
            tarnwort::cli::InstallSignalCleanup();
            WriteOutput(out(), data, GetParam());
            ::_exit(0);
        }
        // Until the temporary is open: the named one in the folder, the unnamed one among the
        // child's open files, where it shows as deleted.
        for (int i = 0; i < 20000 && !writing(pid); ++i) {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        if (GetParam() == TTemporary::Named) {
            for (const std::string& name : names()) {
                struct stat info {};
                if (name != "out" && ::stat((m_dir / name).c_str(), &info) == 0) {
                    EXPECT_EQ(info.st_mode & 0777, 0600u) << name;
                }
            }
        }
        ::kill(pid, signal);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writing ended before the signal came";
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_EQ(names(), std::vector<std::string>{"out"}) << strsignal(signal);
        EXPECT_EQ(content(), "vorher");
    }
}

TEST_P(OutputFile, AFileSizeLimitLeavesTheOldFile) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const rlimit limit{1 << 20, 1 << 20};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        tarnwort::cli::InstallSignalCleanup();
        try {
            WriteOutput(out(), std::string(4 << 20, 'x'), GetParam());
        } catch (const tarnwort::TCommandError& e) {
            ::_exit(std::string(e.what()).ends_with("(die Datei wird zu groß)") ? 0 : 3);
        }
        ::_exit(4);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(names(), std::vector<std::string>{"out"});
    EXPECT_EQ(content(), "vorher");
}

// The short-lived names (a named temporary, or the name an unnamed file takes before it is
// renamed over the old one) are new in every run and say nothing of the process: a name that
// another user could guess could be taken first.
TEST_P(OutputFile, TemporaryNamesDifferBetweenRuns) {
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, m_dir.c_str(), IN_CREATE), 0);
    for (int run = 0; run < 3; ++run) {
        WriteOutput(out(), "neu", GetParam());
    }
    std::vector<std::string> created;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t got; (got = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (char* at = buffer; at < buffer + got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            if (event->len > 0 && std::string(event->name) != "out") {
                created.emplace_back(event->name);
            }
            at += sizeof(inotify_event) + event->len;
        }
    }
    ::close(watch);
    ASSERT_EQ(created.size(), 3u);
    std::sort(created.begin(), created.end());
    EXPECT_EQ(std::unique(created.begin(), created.end()), created.end());
    // Not the name made of the process id where no random bytes come (its four bytes, then
    // zeros): compared as a name, not as digits that a random name may hold by chance.
    const auto pid = static_cast<unsigned>(::getpid());
    std::string fromPid = ".tarnwort-";
    for (int i = 0; i < 8; ++i) {
        const unsigned byte = i < 4 ? (pid >> (8 * i)) & 0xFF : 0;
        fromPid += "0123456789abcdef"[byte >> 4];
        fromPid += "0123456789abcdef"[byte & 15];
    }
    for (const std::string& name : created) {
        EXPECT_NE(name, fromPid);
    }
    EXPECT_EQ(content(), "neu");
}

// A regular input file is mapped and read where it stands, with the same bytes as when read; an
// empty one, or standard input read in part, is read. Cut short while it is mapped, it ends the run
// with a message, and a temporary output file goes with it.
TEST(InputFile, MappedAsReadAndCutShortWithAMessage) {
    const fs::path dir = fs::path(TARNWORT_TEST_TMP) / "mapped";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string path = (dir / "in").string();
    const std::string bytes = std::string(3 * 4096, 'a') + "Ende";
    for (const std::string& content : {bytes, std::string()}) {
        std::ofstream(path, std::ios::binary) << content;
        EXPECT_EQ(tarnwort::cli::MapFile(path, 1 << 20).view(), content);
    }
    // Standard input that the caller has read a part of gives the rest, and is left at its end.
    std::ofstream(path, std::ios::binary) << bytes;
    const int saved = ::dup(STDIN_FILENO);
    const int file = ::open(path.c_str(), O_RDONLY);
    ::lseek(file, 5, SEEK_SET);
    ::dup2(file, STDIN_FILENO);
    ::close(file);
    EXPECT_EQ(tarnwort::cli::MapStandardInput(1 << 20).view(), bytes.substr(5));
    ::lseek(STDIN_FILENO, 0, SEEK_SET);
    EXPECT_EQ(tarnwort::cli::MapStandardInput(1 << 20).view(), bytes);
    EXPECT_EQ(::lseek(STDIN_FILENO, 0, SEEK_CUR), static_cast<off_t>(bytes.size()));
    ::dup2(saved, STDIN_FILENO);
    ::close(saved);
    const std::string temporary = (dir / "temporary").string();
    EXPECT_EXIT(
        {
            tarnwort::cli::InstallSignalCleanup();
            std::ofstream(temporary) << "halb";
            tarnwort::cli::GuardFile(temporary.c_str());
            const tarnwort::cli::TInput input = tarnwort::cli::MapFile(path, 1 << 20);
            fs::resize_file(path, 0);
            const volatile char last = input.view().back();
            std::exit(last == 'e' ? 0 : 2);
        },
        testing::ExitedWithCode(1), "Eingabedatei ist kürzer geworden");
    EXPECT_FALSE(fs::exists(temporary));
    // A SIGBUS that another process sends while the input is mapped is that signal, not a
    // file cut short: the temporary goes, and the process ends by it.
    std::ofstream(path, std::ios::binary) << bytes;
    EXPECT_EXIT(
        {
            rlimit noCore{};  // no core file
            ::setrlimit(RLIMIT_CORE, &noCore);
            tarnwort::cli::InstallSignalCleanup();
            std::ofstream(temporary) << "halb";
            tarnwort::cli::GuardFile(temporary.c_str());
            const tarnwort::cli::TInput input = tarnwort::cli::MapFile(path, 1 << 20);
            ::kill(::getpid(), SIGBUS);
            std::exit(input.view().size() == bytes.size() ? 0 : 2);
        },
        testing::KilledBySignal(SIGBUS), "");
    EXPECT_FALSE(fs::exists(temporary));
}

// A key file's bytes as the key, less one line end of any kind that an editor writes, and less a
// byte-order mark; a text key file's UTF-8 as Windows-1252.
// Every reason the programs give is German: the C library's English never stands inside a
// German sentence, and a cause without words of its own is named by its number. The English
// is the C library's, whatever the locale.
TEST(FileErrorReason, GermanForEveryError) {
    for (int error = 1; error < 134; ++error) {
        const tarnwort::TWords reason = tarnwort::cli::FileErrorReason(error);
        EXPECT_NE(reason.german, std::strerror(error)) << error;
        EXPECT_FALSE(reason.german.empty()) << error;
        EXPECT_FALSE(reason.english.empty()) << error;
    }
    EXPECT_EQ(tarnwort::cli::FileErrorReason(EBUSY).german, "die Datei oder das Gerät ist belegt");
    EXPECT_EQ(tarnwort::cli::FileErrorReason(EBUSY).english, "Device or resource busy");
    EXPECT_EQ(tarnwort::cli::FileErrorReason(EHWPOISON).german, "Systemfehler 133");
}

TEST(KeyFile, EndingsAndMarks) {
    const fs::path dir = fs::path(TARNWORT_TEST_TMP) / "keyfile";
    fs::create_directories(dir);
    const std::string path = (dir / "key").string();
    const struct {
        const char* name;
        std::string file;
        std::string key;
    } rows[] = {
        {"no line end", "Wiesen", "Wiesen"},
        {"LF", "Wiesen\n", "Wiesen"},
        {"CR LF", "Wiesen\r\n", "Wiesen"},
        {"two LF: one stays", "Wiesen\n\n", "Wiesen\r\n"},
        {"CR LF twice: one stays", "Wiesen\r\n\r\n", "Wiesen\r\n"},
        {"a lone CR stays", "Wiesen\r", "Wiesen\r"},
        {"LF inside", "Wie\nsen\n", "Wie\r\nsen"},
        {"byte-order mark", "\xEF\xBB\xBFWiesen\n", "Wiesen"},
        {"byte-order mark, CR LF", "\xEF\xBB\xBFWiesen\r\n", "Wiesen"},
        {"umlauts", "Grüße\n",
         "Gr\xFC\xDF"
         "e"},
    };
    tarnwort::cli::TCliOptions text;
    for (const auto& row : rows) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << row.file;
        const tarnwort::cli::TSecret read = tarnwort::cli::ReadKeyFile(path);
        EXPECT_EQ(tarnwort::cli::KeyBytes(text, read.view(), true), row.key) << row.name;
    }
    for (const std::string& empty : {std::string(), std::string("\n"), std::string("\r\n")}) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << empty;
        EXPECT_THROW(tarnwort::cli::ReadKeyFile(path, 3), tarnwort::TCommandError) << empty.size();
    }
}

// A pipe that brings more than the pieces it is read into gives its bytes in order, whole.
TEST(InputFile, APipeOfManyPiecesGivesItsBytes) {
    std::string bytes(5 * (1 << 20) + 12345, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>((i * 7919) >> 5);
    }
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::thread writer([&] {
        tarnwort::cli::WriteAll(ends[1], bytes);
        ::close(ends[1]);
    });
    const int saved = ::dup(STDIN_FILENO);
    ::dup2(ends[0], STDIN_FILENO);
    ::close(ends[0]);
    const std::string read(tarnwort::cli::MapStandardInput(1 << 30).view());
    writer.join();
    ::dup2(saved, STDIN_FILENO);
    ::close(saved);
    EXPECT_TRUE(read == bytes) << read.size();
}

// The terminal device that the prompt locks, for each kind of terminal and at the edges of the
// numbers: every pseudo-terminal and virtual console has its own, nothing else has one.
TEST(TerminalDevice, EachTerminalByItsNumber) {
    const struct {
        unsigned major, minor;
        const char* path;
    } rows[] = {
        {136, 0, "/dev/pts/0"},
        {136, 1, "/dev/pts/1"},
        {136, 255, "/dev/pts/255"},
        {136, 256, "/dev/pts/256"},
        {136, 1792, "/dev/pts/1792"},
        {136, 2047, "/dev/pts/2047"},
        {136, 70000, "/dev/pts/70000"},
        {137, 0, "/dev/pts/256"},
        {143, 0, "/dev/pts/1792"},
        {143, 255, "/dev/pts/2047"},
        {4, 0, "/dev/tty0"},
        {4, 1, "/dev/tty1"},
        {4, 63, "/dev/tty63"},
        {4, 64, nullptr},
        {5, 0, nullptr},
        {5, 1, nullptr},
        {135, 0, nullptr},
        {144, 0, nullptr},
        {188, 0, nullptr},
    };
    for (const auto& row : rows) {
        const std::optional<std::string> path =
            tarnwort::cli::TerminalDevicePath(::makedev(row.major, row.minor));
        EXPECT_EQ(path.value_or("none"), row.path ? row.path : "none")
            << row.major << ":" << row.minor;
    }
}

INSTANTIATE_TEST_SUITE_P(Cli, OutputFile, testing::Values(TTemporary::Unnamed, TTemporary::Named),
                         [](const auto& info) {
                             return info.param == TTemporary::Unnamed ? "Unnamed" : "Named";
                         });

}  // namespace
