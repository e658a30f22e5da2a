// The key of tarnwort-cli at its terminal prompt, and one key through every path: key box,
// settings file, key file and prompt give the same cipher text, also for a key of 40,000
// characters.
#include "CliTestSupport.h"
#include "WindowTestSupport.h"
#include "cipher/Cipher.h"

#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>

#include <csignal>
#include <cstdlib>
#include <fstream>

namespace {

using clitest::Cli;
using clitest::TResult;
namespace fs = std::filesystem;

// tarnwort-cli with a pseudo-terminal as its controlling terminal; its standard streams are
// files as in Cli::run. The test holds the terminal's other end and a handle of its own.
class CliPrompt : public Cli {
  protected:
    void TearDown() override {
        for (const int fd : {m_master, m_terminal}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
        Cli::TearDown();
    }

    // A new pseudo-terminal; its path.
    std::string openTerminal() {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
        EXPECT_GE(m_master, 0);
        ::grantpt(m_master);
        ::unlockpt(m_master);
        const std::string terminal = ::ptsname(m_master);
        m_terminal = ::open(terminal.c_str(), O_RDWR | O_NOCTTY);
        return terminal;
    }

    // On the terminal that openTerminal opened, or on a new one.
    pid_t startOnTerminal(std::vector<std::string> args, std::string_view input = {},
                          bool outputToTerminal = false) {
        const std::string terminal =
            m_master >= 0 ? std::string(::ptsname(m_master)) : openTerminal();
        write("stdin", input);
        args.insert(args.begin(), TARNWORT_CLI);
        std::vector<char*> argv;
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        const std::string in = path("stdin"), out = path("stdout"), err = path("stderr");
        const pid_t pid = ::fork();
        if (pid == 0) {
            // A new session, whose first terminal opened becomes its controlling terminal.
            ::setsid();
            const int tty = ::open(terminal.c_str(), O_RDWR);
            ::dup2(::open(in.c_str(), O_RDONLY), 0);
            ::dup2(outputToTerminal ? tty : ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600),
                   1);
            ::close(tty);
            ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        m_started[pid] = args.front();
        testdeadline::StartedChild(pid);
        return pid;
    }

    // What the terminal shows, read until it holds `until`; after five seconds without it, the
    // test fails with what it waited for and what came.
    std::string screenUntil(std::string_view until) {
        int waited = 0;
        for (; m_screen.find(until) == std::string::npos && waited < 5000;) {
            pollfd p{m_master, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) {
                waited += 50;
                continue;
            }
            char buffer[256];
            const ssize_t got = ::read(m_master, buffer, sizeof buffer);
            if (got <= 0) {
                break;
            }
            m_screen.append(buffer, static_cast<std::size_t>(got));
        }
        if (m_screen.find(until) == std::string::npos) {
            ADD_FAILURE() << "the terminal did not show \"" << until
                          << "\" within 5 s; it showed \"" << m_screen << "\"";
        }
        return m_screen;
    }

    // What the terminal shows by now, without waiting.
    std::string screenNow() {
        pollfd p{m_master, POLLIN, 0};
        char buffer[256];
        while (::poll(&p, 1, 0) == 1) {
            const ssize_t got = ::read(m_master, buffer, sizeof buffer);
            if (got <= 0) {
                break;
            }
            m_screen.append(buffer, static_cast<std::size_t>(got));
        }
        return m_screen;
    }

    void type(std::string_view keys) const {
        while (!keys.empty()) {
            const ssize_t put = ::write(m_master, keys.data(), keys.size());
            ASSERT_GT(put, 0);
            keys.remove_prefix(static_cast<std::size_t>(put));
        }
    }

    bool echoes() const {
        termios t{};
        ::tcgetattr(m_terminal, &t);
        return (t.c_lflag & ECHO) != 0 && (t.c_lflag & ICANON) != 0;
    }

    // Until the terminal reads lines without echo: a run that has not asked yet has turned
    // echo off (a prompt also turns off reading in lines).
    bool untilQuietLines() const {
        for (int waited = 0; waited < 5000; waited += 5) {
            termios t{};
            ::tcgetattr(m_terminal, &t);
            if ((t.c_lflag & ECHO) == 0 && (t.c_lflag & ICANON) != 0) {
                return true;
            }
            ::usleep(5000);
        }
        return false;
    }

    int m_master = -1;
    int m_terminal = -1;
    std::string m_screen;
};

TEST_F(CliPrompt, EchoComesBackAfterASignal) {
    const struct {
        const char* name;
        int signal;
        const char* typed;  // how the signal comes, where it is typed
    } cases[] = {{"Ctrl+C", SIGINT, "\x03"},
                 {"Ctrl+\\", SIGQUIT, "\x1c"},
                 {"SIGTERM", SIGTERM, nullptr},
                 {"SIGHUP", SIGHUP, nullptr}};
    for (const auto& c : cases) {
        m_screen.clear();
        const pid_t pid = startOnTerminal({"encrypt"}, "Text");
        ASSERT_NE(screenUntil("Schlüssel: ").find("Schlüssel: "), std::string::npos) << c.name;
        EXPECT_FALSE(echoes()) << c.name;
        type("Wie");
        if (c.typed != nullptr) {
            type(c.typed);
        } else {
            ::kill(pid, c.signal);
        }
        const int status = waitStatus(pid).value_or(0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << c.name;
        EXPECT_TRUE(echoes()) << c.name;
        TearDown();
        m_master = m_terminal = -1;
    }
}

// A stop signal that cannot stop the prompt (its process group has no shell to continue it, so
// the system drops the stop) leaves the key hidden: the terminal, given back for the stop, is
// quiet again, and the key typed after it is neither shown nor lost.
TEST_F(CliPrompt, AStopThatDoesNotStopKeepsTheKeyHidden) {
    const std::string expected = withKey({"encrypt", "--raw"}, "Text").out;
    for (const int signal : {SIGTSTP, SIGTTIN, SIGTTOU}) {
        m_screen.clear();
        const pid_t pid = startOnTerminal({"encrypt", "--raw"}, "Text");
        screenUntil("Schlüssel: ");
        ::kill(pid, signal);
        ::usleep(100000);
        EXPECT_FALSE(echoes()) << strsignal(signal);
        type("Wiesen\n");
        screenUntil("wiederholen: ");
        type("Wiesen\n");
        const TResult r = finish(pid);
        EXPECT_EQ(r.status, 0) << strsignal(signal) << r.err;
        EXPECT_EQ(r.out, expected) << strsignal(signal);
        EXPECT_EQ(screenNow().find("Wiesen"), std::string::npos) << strsignal(signal);
        TearDown();
        m_master = m_terminal = -1;
    }
}

// Backspace erases a character, Ctrl+D ends the key, and the prompt ends its line; nothing of
// the key appears on the terminal.
TEST_F(CliPrompt, EditsTheKeyAndEndsItsLine) {
    const std::string expected = withKey({"encrypt", "--raw"}, "Text").out;
    const pid_t pid = startOnTerminal({"encrypt", "--raw"}, "Text");
    screenUntil("Schlüssel: ");
    type(
        "Wiesxä\x7f\x7f"
        "en\x04");
    screenUntil("Schlüssel wiederholen: ");
    type("Wiesen\n");
    const TResult r = finish(pid);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(screenUntil("wiederholen: \r\n"), "Schlüssel: \r\nSchlüssel wiederholen: \r\n");
}

// What each editing key does to the key typed at the prompt, seen in the cipher text that the
// key gives (the same as a key file of the bytes that should be left).
TEST_F(CliPrompt, EachEditingKeyGivesTheKeyItShould) {
    const struct {
        const char* name;
        std::string typed;
        std::string key;
    } rows[] = {
        {"Enter", "Wiesen\n", "Wiesen"},
        {"Return", "Wiesen\r", "Wiesen"},
        {"Ctrl+D", "Wiesen\x04", "Wiesen"},
        {"Backspace (DEL)",
         "Wiesx\x7f"
         "en\n",
         "Wiesen"},
        {"Ctrl+H",
         "Wiesx\b"
         "en\n",
         "Wiesen"},
        {"Backspace over a two-byte character",
         "Wiesä\x7f"
         "en\n",
         "Wiesen"},
        {"Backspace over the euro sign",
         "Wies€\x7f"
         "en\n",
         "Wiesen"},
        {"Backspace on nothing", "\x7f\x7fWiesen\n", "Wiesen"},
        {"Ctrl+W", "alt neu\x17Wiesen\n", "alt Wiesen"},
        {"Ctrl+W after a space", "alt neu \x17Wiesen\n", "alt Wiesen"},
        {"Ctrl+W over umlauts", "alt Grüße\x17Wiesen\n", "alt Wiesen"},
        {"Ctrl+W on nothing", "\x17\x17Wiesen\n", "Wiesen"},
        {"Ctrl+W over the only word", "weg\x17Wiesen\n", "Wiesen"},
        {"Ctrl+U", "alles weg\x15Wiesen\n", "Wiesen"},
        {"spaces kept", " Wie sen \n", " Wie sen "},
    };
    for (const auto& row : rows) {
        write("expected-key", row.key);
        const std::string expected =
            run({"decrypt", "--raw", "--binary", "--key-file", path("expected-key")}, "Geheimtext")
                .out;
        ASSERT_FALSE(expected.empty()) << row.name;
        m_screen.clear();
        const pid_t pid = startOnTerminal({"decrypt", "--raw", "--binary"}, "Geheimtext");
        screenUntil("Schlüssel: ");
        type(row.typed);
        const TResult r = finish(pid);
        EXPECT_EQ(r.status, 0) << row.name << ": " << r.err;
        EXPECT_EQ(r.out, expected) << row.name;
        TearDown();
        m_master = m_terminal = -1;
    }
}

// An empty answer at the prompt is refused as a missing key, in every mode that needs one; a
// text with nothing in it is refused as such first.
TEST_F(CliPrompt, AnEmptyAnswerIsAMissingKey) {
    const std::string block = withKey({"encrypt", "--unsealed"}, "Text").out;
    const struct {
        std::vector<std::string> args;
        std::string input;
        const char* message;
    } rows[] = {
        {{"encrypt"}, "Text", "Bitte einen Schlüssel eingeben."},
        {{"encrypt", "--unsealed"}, "Text", "Bitte einen Schlüssel eingeben."},
        {{"encrypt", "--raw"}, "Text", "Bitte einen Schlüssel eingeben."},
        {{"encrypt", "--binary", "--raw"}, "Text", "Bitte einen Schlüssel eingeben."},
        {{"decrypt"}, block, "Bitte einen Schlüssel eingeben."},
        {{"decrypt", "--raw"}, "Text", "Bitte einen Schlüssel eingeben."},
        {{"encrypt", "--raw"}, "", "Nichts zu verschlüsseln: die Eingabe ist leer."},
        {{"decrypt"}, "", "Nichts zu entschlüsseln: die Eingabe ist leer."},
    };
    for (const auto& row : rows) {
        m_screen.clear();
        const pid_t pid = startOnTerminal(row.args, row.input);
        const bool twice = row.args.front() == "encrypt";
        screenUntil("Schlüssel: ");
        type("\n");
        if (twice) {
            screenUntil("Schlüssel wiederholen: ");
            type("\n");
        }
        const TResult r = finish(pid);
        EXPECT_EQ(r.status, 1) << row.args.back();
        EXPECT_EQ(r.err, std::string("tarnwort-cli: ") + row.message + "\n") << row.args.back();
        EXPECT_EQ(r.out, "");
        TearDown();
        m_master = m_terminal = -1;
    }
}

// A decrypt refused before it asks (its input cannot be read, or is too long) gives the
// terminal back as it found it: echo went off while the input came, and comes on again.
TEST_F(CliPrompt, ARefusalBeforeThePromptGivesTheTerminalBack) {
    fs::create_directory(path("folder"));
    for (const std::string& in : {path("fehlt"), path("folder")}) {
        m_screen.clear();
        const pid_t pid = startOnTerminal({"decrypt", "-i", in}, "");
        const TResult r = finish(pid);
        EXPECT_EQ(r.status, 1) << in;
        EXPECT_NE(r.err.find(in), std::string::npos) << r.err;
        EXPECT_EQ(screenNow().find("Schlüssel: "), std::string::npos) << m_screen;
        EXPECT_TRUE(echoes()) << in;
        TearDown();
        m_master = m_terminal = -1;
    }
}

// The prompt holds the lock of the terminal device itself, on a terminal that is not the first:
// while another holds it, no prompt is shown, and once it is free, the prompt comes.
TEST_F(CliPrompt, APromptWaitsForTheTerminalsLock) {
    const int first = ::posix_openpt(O_RDWR | O_NOCTTY);  // so that the test's is not pts 0
    ASSERT_GE(first, 0);
    const std::string terminal = openTerminal();
    EXPECT_NE(terminal, "/dev/pts/0");
    const int device = ::open(terminal.c_str(), O_RDONLY | O_NOCTTY);
    ASSERT_EQ(::flock(device, LOCK_EX), 0);
    const pid_t pid = startOnTerminal({"decrypt", "--raw"}, "Geheimtext");
    // The run waits at the lock before it turns echo off, and shows nothing meanwhile.
    ::usleep(300'000);
    EXPECT_EQ(screenNow().find("Schlüssel: "), std::string::npos) << m_screen;
    EXPECT_TRUE(echoes());
    ::flock(device, LOCK_UN);
    EXPECT_NE(screenUntil("Schlüssel: ").find("Schlüssel: "), std::string::npos);
    type("Wiesen\n");
    EXPECT_EQ(finish(pid).status, 0);
    ::close(device);
    ::close(first);
}

// Whether the process is stopped, as ps shows it.
bool stopped(pid_t pid) {
    for (int waited = 0; waited < 5000; waited += 10) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        const std::size_t end = line.rfind(')');
        if (end != std::string::npos && line.size() > end + 2 && line[end + 2] == 'T') {
            return true;
        }
        ::usleep(10000);
    }
    return false;
}

// Ctrl+Z stops the prompt with the terminal as it was, and fg brings back no echo and the
// prompt, which says that the answer begins again, and the key typed afresh is not shown. The
// program runs as a shell runs a job: in a process group of its own in the foreground, with the
// shell in the same session. While it is stopped, the shell runs a second prompt on the terminal,
// which does not wait for the stopped one; the shell then takes the first back to the foreground.
TEST_F(CliPrompt, StopAndContinueBeginTheHiddenAnswerAgain) {
    const std::string block = withKey({"encrypt", "--unsealed"}, "Text").out;
    int pidPipe[2];
    ASSERT_EQ(::pipe(pidPipe), 0);
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ::grantpt(m_master);
    ::unlockpt(m_master);
    const std::string terminal = ::ptsname(m_master);
    m_terminal = ::open(terminal.c_str(), O_RDWR | O_NOCTTY);
    write("stdin", block);
    const std::string in = path("stdin"), out = path("stdout"), err = path("stderr");
    const std::string out2 = path("stdout2");
    const pid_t shell = ::fork();
    if (shell == 0) {
        ::setsid();
        const int tty = ::open(terminal.c_str(), O_RDWR);
        ::signal(SIGTTOU, SIG_IGN);
        const auto run = [&](const std::string& output) {
            const pid_t job = ::fork();
            if (job == 0) {
                ::setpgid(0, 0);
                ::signal(SIGTTOU, SIG_DFL);
                ::dup2(::open(in.c_str(), O_RDONLY), 0);
                ::dup2(::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
                ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600), 2);
                ::execl(TARNWORT_CLI, TARNWORT_CLI, "decrypt", nullptr);
                ::_exit(127);
            }
            ::setpgid(job, job);
            ::tcsetpgrp(tty, job);
            return job;
        };
        const pid_t job = run(out);
        [[maybe_unused]] const ssize_t told = ::write(pidPipe[1], &job, sizeof job);
        int status = 0;
        // Stopped: the second job in the foreground, to its end; then the first again. The
        // test sends the first its SIGCONT, as fg would.
        while (::waitpid(job, &status, WUNTRACED) != job) {
        }
        if (WIFSTOPPED(status)) {
            const pid_t second = run(out2);
            while (::waitpid(second, &status, 0) != second) {
            }
            ::tcsetpgrp(tty, job);
            [[maybe_unused]] const ssize_t done = ::write(pidPipe[1], &second, sizeof second);
            while (::waitpid(job, &status, 0) != job) {
            }
        }
        ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 126);
    }
    pid_t job = 0;
    ASSERT_EQ(::read(pidPipe[0], &job, sizeof job), ssize_t(sizeof job));
    screenUntil("Schlüssel: ");
    // Ctrl+Z alone: keys typed just before it may still wait in the terminal's buffer, which
    // no test can see, when the stop comes.
    type("\x1a");  // Ctrl+Z
    ASSERT_TRUE(stopped(job));
    // The second prompt comes at once, though the first holds the terminal, stopped.
    m_screen.clear();
    ASSERT_TRUE(screenUntil("Schlüssel: ").ends_with("Schlüssel: ")) << m_screen;
    type("Wiesen\n");
    pid_t second = 0;
    ASSERT_EQ(::read(pidPipe[0], &second, sizeof second), ssize_t(sizeof second));
    ::close(pidPipe[0]);
    ::close(pidPipe[1]);
    EXPECT_EQ(read("stdout2"), "Text");
    EXPECT_TRUE(echoes());
    m_screen.clear();
    ::kill(job, SIGCONT);  // fg
    EXPECT_NE(screenUntil("Schlüssel: ").find("(Nach dem Anhalten beginnt die Eingabe neu.)"),
              std::string::npos);
    EXPECT_FALSE(echoes());
    type("Wiesen\n");
    const TResult r = finish(shell);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Text");
    EXPECT_EQ(screenUntil("\n").find("sen"), std::string::npos);
    EXPECT_TRUE(echoes());
}

// Encrypt asks twice, since a mistyped key makes a sealed block unopenable; a mismatch is
// asked for again, up to three times, and the keys that match at last are the key.
TEST_F(CliPrompt, EncryptAsksAgainAfterTwoDifferentKeys) {
    for (const int mismatches : {1, 3}) {
        m_screen.clear();
        const pid_t pid = startOnTerminal({"encrypt"}, "Text");
        for (int attempt = 1; attempt <= std::min(mismatches + 1, 3); ++attempt) {
            const std::string asked = screenUntil("Schlüssel: ");
            EXPECT_EQ(asked.find("bitte noch einmal.") != std::string::npos, attempt > 1);
            type("Wiesen\n");
            screenUntil("Schlüssel wiederholen: ");
            m_screen.clear();
            type(attempt <= mismatches ? "Wiesem\n" : "Wiesen\n");
        }
        const TResult r = finish(pid);
        if (mismatches == 3) {
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, "tarnwort-cli: Die Schlüssel stimmen nicht überein (dreimal).\n");
            EXPECT_EQ(r.out, "");
        } else {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(withKey({"decrypt"}, r.out).out, "Text");
        }
        EXPECT_TRUE(echoes());
    }
}

// Two prompting runs in one pipe on one terminal: decrypt waits for its block, and each
// prompt holds the terminal until it has its key, so that the prompts come one after another
// (three in all: encrypt asks twice) and the terminal ends as it was; what is typed between
// them is never shown. In "decrypt | encrypt"
// both ask at once, and only the lock keeps them apart.
TEST_F(CliPrompt, TwoPromptsInAPipeTakeTurns) {
    const std::string block = withKey({"encrypt", "--unsealed"}, "Grüße\n").out;
    for (const bool encryptFirst : {true, false}) {
        m_screen.clear();
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
        ::grantpt(m_master);
        ::unlockpt(m_master);
        const std::string terminal = ::ptsname(m_master);
        m_terminal = ::open(terminal.c_str(), O_RDWR | O_NOCTTY);
        write("stdin", encryptFirst ? "Grüße\n" : block);
        const std::string in = path("stdin"), out = path("stdout");
        const char* first = encryptFirst ? "encrypt" : "decrypt";
        const char* second = encryptFirst ? "decrypt" : "encrypt";
        const pid_t session = ::fork();
        if (session == 0) {
            ::setsid();
            ::close(::open(terminal.c_str(), O_RDWR));  // the session's controlling terminal
            int pipe[2];
            if (::pipe(pipe) != 0) {
                ::_exit(126);
            }
            if (::fork() == 0) {
                ::dup2(::open(in.c_str(), O_RDONLY), 0);
                ::dup2(pipe[1], 1);
                ::close(pipe[0]);
                ::execl(TARNWORT_CLI, TARNWORT_CLI, first, nullptr);
                ::_exit(127);
            }
            ::dup2(pipe[0], 0);
            ::close(pipe[1]);
            ::dup2(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
            ::execl(TARNWORT_CLI, TARNWORT_CLI, second, nullptr);
            ::_exit(127);
        }
        for (int answered = 0; answered < 3; ++answered) {
            screenUntil(": ");
            ASSERT_TRUE(m_screen.ends_with(": ")) << first << ": " << m_screen;
            EXPECT_EQ(m_screen.find("Schlüssel"), m_screen.rfind("Schlüssel")) << m_screen;
            // A key typed ahead while encrypt seals, before decrypt asks, is not shown (and
            // the prompt, when it comes, starts empty).
            EXPECT_EQ(m_screen.find("Vorgetippt"), std::string::npos) << m_screen;
            m_screen.clear();
            type("Wiesen\n");
            screenUntil("\n");
            m_screen.erase(0, m_screen.find('\n') + 1);
            if (encryptFirst && answered == 1) {
                // As soon as encrypt has given the terminal back, and decrypt, waiting for the
                // block, has echo off.
                EXPECT_TRUE(untilQuietLines());
                type("Vorgetippt");
            }
        }
        const TResult r = finish(session);
        EXPECT_EQ(r.status, 0) << first << ": " << r.err;
        if (encryptFirst) {
            EXPECT_EQ(r.out, "Grüße\n");
        } else {
            EXPECT_EQ(withKey({"decrypt"}, r.out).out, "Grüße\n");
        }
        EXPECT_TRUE(echoes()) << first;
        TearDown();
        m_master = m_terminal = -1;
    }
}

// A key descriptor that is a terminal would show the key as it is typed: refused, with the
// prompt named instead.
TEST_F(CliPrompt, AKeyDescriptorOnATerminalIsRefused) {
    const TResult r =
        finish(startOnTerminal({"encrypt", "--unsealed", "--key-fd", "1"}, "Text", true));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "tarnwort-cli: Der Dateideskriptor 1 ist ein Terminal, das den Schlüssel beim "
              "Tippen zeigen würde: ohne --key-fd fragt tarnwort-cli selbst, ohne Echo.\n");
}

// Raw bytes would drive the terminal: they go only into a file.
TEST_F(CliPrompt, RawBytesNeverGoToATerminal) {
    const std::string simple = withKey({"encrypt", "--unsealed"}, "Text").out;
    const struct {
        std::vector<std::string> args;
        std::string input;
        const char* message;
    } cases[] = {
        {{"encrypt", "--raw"}, "Text", "Rohe Geheimtext-Bytes (--raw) gehen nicht an ein Terminal"},
        {{"decrypt", "--binary"},
         simple,
         "Rohe Klartext-Bytes (--binary) gehen nicht an ein Terminal"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--key-file", path("key")});
        const TResult r = finish(startOnTerminal(args, c.input, true));
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_NE(r.err.find(std::string(c.message) + "; mit --out in eine Datei schreiben."),
                  std::string::npos)
            << r.err;
        TearDown();
        m_master = m_terminal = -1;
    }
    // A block is text: it may.
    const TResult block =
        finish(startOnTerminal({"encrypt", "--unsealed", "--key-file", path("key")}, "Text", true));
    EXPECT_EQ(block.status, 0) << block.err;
}

std::string fortyThousandCharacterKey() {
    std::string key;
    while (key.size() < 50000) {
        key += "Schlüssel, mit Komma und € ";  // 26 characters, 29 bytes of UTF-8
    }
    QString k = QString::fromUtf8(key);
    k.truncate(40000);
    return k.toStdString();
}

TEST_F(CliPrompt, OneKeyOfFortyThousandCharactersOnEveryPath) {
    const std::string key = fortyThousandCharacterKey();
    const QString qkey = QString::fromStdString(key);
    ASSERT_EQ(qkey.size(), 40000);
    const std::string plain = "Klartext\nzweite Zeile\n";

    write("key", key + "\n");
    const TResult fromFile = withKey({"encrypt", "--raw"}, plain);
    ASSERT_EQ(fromFile.status, 0) << fromFile.err;

    const pid_t pid = startOnTerminal({"encrypt", "--raw"}, plain);
    screenUntil("Schlüssel: ");
    type(key + "\n");
    screenUntil("Schlüssel wiederholen: ");
    type(key + "\n");
    const TResult fromPrompt = finish(pid);
    ASSERT_EQ(fromPrompt.status, 0) << fromPrompt.err;
    EXPECT_TRUE(fromPrompt.out == fromFile.out);

    // The key box, pasted into.
    TForm1 form;
    auto* box = windowtest::control<QComboBox>(form, "Schluessel");
    box->clearEditText();
    QGuiApplication::clipboard()->setText(qkey);
    box->lineEdit()->paste();
    QCOMPARE(box->currentText().size(), 40000);
    windowtest::control<TAnsiMemo>(form, "Eingabe")->setPlainText(QString::fromStdString(plain));
    form.Button1Click();
    EXPECT_TRUE(windowtest::control<TAnsiMemo>(form, "Ausgabe")->text() == fromFile.out);

    // DefaultKey from the settings file, commas and all.
    const fs::path config = m_dir / "config";
    fs::create_directories(config / "Tarnwort");
    std::ofstream(config / "Tarnwort" / "Tarnwort.ini") << "[General]\nDefaultKey=" << key << "\n";
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.string()));
    TForm1 configured;
    qputenv("XDG_CONFIG_HOME", savedConfig);
    QCOMPARE(windowtest::control<QComboBox>(configured, "Schluessel")->currentText(), qkey);
    windowtest::control<TAnsiMemo>(configured, "Eingabe")
        ->setPlainText(QString::fromStdString(plain));
    configured.Button1Click();
    EXPECT_TRUE(windowtest::control<TAnsiMemo>(configured, "Ausgabe")->text() == fromFile.out);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
