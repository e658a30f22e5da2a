// The key of tarnwort-cli at its terminal prompt, and one key through every path: key box,
// settings file, key file and prompt give the same cipher text, also for a key of 40,000
// characters.
#include "CliTestSupport.h"
#include "WindowTestSupport.h"
#include "cipher/Cipher.h"

#include <poll.h>
#include <termios.h>

#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>

#include <csignal>
#include <cstdlib>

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
    }

    pid_t startOnTerminal(std::vector<std::string> args, std::string_view input = {}) {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
        EXPECT_GE(m_master, 0);
        ::grantpt(m_master);
        ::unlockpt(m_master);
        const std::string terminal = ::ptsname(m_master);
        m_terminal = ::open(terminal.c_str(), O_RDWR | O_NOCTTY);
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
            ::close(::open(terminal.c_str(), O_RDWR));
            ::dup2(::open(in.c_str(), O_RDONLY), 0);
            ::dup2(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
            ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        return pid;
    }

    // What the terminal shows, read until it holds `until` (or five seconds have passed).
    std::string screenUntil(std::string_view until) {
        for (int waited = 0; m_screen.find(until) == std::string::npos && waited < 5000;) {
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

    int m_master = -1;
    int m_terminal = -1;
    std::string m_screen;
};

TEST_F(CliPrompt, EchoComesBackAfterASignal) {
    const struct {
        const char* name;
        int signal;
        const char* typed;  // how the signal comes, where it is typed
    } cases[] = {
        {"Ctrl+C", SIGINT, "\x03"}, {"SIGTERM", SIGTERM, nullptr}, {"SIGHUP", SIGHUP, nullptr}};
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
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << c.name;
        EXPECT_TRUE(echoes()) << c.name;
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
