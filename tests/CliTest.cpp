// tarnwort-cli as a user runs it: round trips in each mode, the window's cipher text, refusals
// with their exit status, and --out left untouched on failure.
#include "WindowTestSupport.h"
#include "cipher/Cipher.h"
#include "textblock/TextBlock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QComboBox>

#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct TResult {
    int status;
    std::string out;
    std::string err;
};

class Cli : public testing::Test {
  protected:
    void SetUp() override {
        m_dir = fs::path(TARNWORT_TEST_TMP) /
                testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        write("key", "Wiesen\n");
    }

    std::string path(const std::string& name) const { return (m_dir / name).string(); }

    void write(const std::string& name, std::string_view data) const {
        std::ofstream(path(name), std::ios::binary) << data;
    }

    std::string read(const std::string& name) const {
        std::ifstream file(path(name), std::ios::binary);
        std::stringstream s;
        s << file.rdbuf();
        return s.str();
    }

    // Runs the program in a session of its own (so without a controlling terminal), with
    // standard input from `input`.
    TResult run(std::vector<std::string> args, std::string_view input = {}) const {
        write("stdin", input);
        args.insert(args.begin(), TARNWORT_CLI);
        std::vector<char*> argv;
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 0, path("stdin").c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&files, 1, path("stdout").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&files, 2, path("stderr").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
        pid_t pid = 0;
        EXPECT_EQ(posix_spawn(&pid, argv[0], &files, &attributes, argv.data(), environ), 0);
        int status = 0;
        waitpid(pid, &status, 0);
        posix_spawn_file_actions_destroy(&files);
        posix_spawnattr_destroy(&attributes);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read("stdout"), read("stderr")};
    }

    TResult withKey(std::vector<std::string> args, std::string_view input = {}) const {
        args.push_back("--key-file");
        args.push_back(path("key"));
        return run(std::move(args), input);
    }

    fs::path m_dir;
};

std::string allBytes() {
    std::string s;
    for (int b = 1; b <= 254; ++b) {
        s.push_back(static_cast<char>(b));
    }
    return s;
}

TEST_F(Cli, RoundTripsInEachMode) {
    const std::string text = "Grüße aus Köln\nZweite Zeile\tmit Tab\n";
    const TResult block = withKey({"encrypt"}, text);
    ASSERT_EQ(block.status, 0) << block.err;
    EXPECT_TRUE(block.out.starts_with("-----BEGIN TARNWORT-----\n"));
    EXPECT_EQ(withKey({"decrypt"}, "Mail davor\n" + block.out + "danach").out, text);

    const struct {
        std::vector<std::string> encrypt, decrypt;
        std::string plain;
    } modes[] = {
        {{"encrypt", "--binary"}, {"decrypt", "--binary"}, allBytes()},
        {{"encrypt", "--raw"}, {"decrypt", "--raw"}, text},
        {{"encrypt", "--binary", "--raw"}, {"decrypt", "--binary", "--raw"}, allBytes()},
        {{"encrypt", "--shown"}, {"decrypt", "--shown"}, text},
    };
    for (const auto& m : modes) {
        const TResult encrypted = withKey(m.encrypt, m.plain);
        ASSERT_EQ(encrypted.status, 0) << encrypted.err;
        const TResult decrypted = withKey(m.decrypt, encrypted.out);
        ASSERT_EQ(decrypted.status, 0) << decrypted.err;
        EXPECT_EQ(decrypted.out, m.plain) << m.encrypt.back();
    }
    // --in and --out instead of the standard streams.
    write("plain", text);
    ASSERT_EQ(withKey({"encrypt", "--in", path("plain"), "--out", path("block")}).status, 0);
    ASSERT_EQ(withKey({"decrypt", "--in", path("block"), "--out", path("back")}).status, 0);
    EXPECT_EQ(read("back"), text);
}

TEST_F(Cli, SameCipherTextAsTheWindow) {
    const QString text = QStringLiteral("Grüße aus Köln\nÄrger über Öl\n€ und ß");
    TForm1 form;
    windowtest::control<QComboBox>(form, "Schluessel")->setEditText("Wiesen");
    windowtest::control<TAnsiMemo>(form, "Eingabe")->setPlainText(text);
    form.Button1Click();
    const std::string windowCipher = windowtest::control<TAnsiMemo>(form, "Ausgabe")->text();

    const TResult cli = withKey({"encrypt"}, text.toStdString());
    ASSERT_EQ(cli.status, 0) << cli.err;
    EXPECT_EQ(textblock::Read(cli.out), windowCipher);
    const TResult raw = withKey({"encrypt", "--raw"}, text.toStdString());
    EXPECT_EQ(raw.out, windowCipher);
}

TEST_F(Cli, RefusalsAndTheirExitStatus) {
    write("emptykey", "\n");
    write("lossykey", "\x01");
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string input;
        int status;
        std::string message;
    } cases[] = {
        {"no Windows-1252 byte",
         {"encrypt", "--key-file", path("key")},
         "abŁ",
         1,
         "Das Zeichen „Ł“ in Zeile 1, Spalte 3 gibt es im Zeichensatz Windows-1252 nicht."},
        {"lossy byte",
         {"encrypt", "--binary", "--key-file", path("lossykey")},
         "ab\xFF",
         1,
         "Das Zeichen „ÿ“ in Zeile 1, Spalte 3 lässt sich mit diesem Schlüssel nicht "
         "verlustfrei verschlüsseln."},
        {"empty key",
         {"encrypt", "--key-file", path("emptykey")},
         "Text",
         1,
         "Bitte einen Schlüssel eingeben."},
        {"damaged block",
         {"decrypt", "--key-file", path("key")},
         "-----BEGIN TARNWORT-----\nSGFsbG4=\n=yFcE\n-----END TARNWORT-----\n",
         1,
         "Der Textblock ist beschädigt (Prüfsumme stimmt nicht)."},
        {"no block",
         {"decrypt", "--key-file", path("key")},
         "nur Text",
         1,
         "Die Eingabe enthält keinen Textblock (-----BEGIN TARNWORT-----)."},
        {"malformed UTF-8",
         {"encrypt", "--key-file", path("key")},
         "a\xFF",
         1,
         "Die Eingabe ist kein gültiges UTF-8 (Byte 2)."},
        {"no key and no terminal",
         {"encrypt"},
         "Text",
         2,
         "Kein Schlüssel: --key-file DATEI angeben oder am Terminal aufrufen."},
        {"key on the command line",
         {"encrypt", "--key", "geheim"},
         "Text",
         2,
         "Den Schlüssel nie auf der Befehlszeile angeben"},
        {"unknown argument", {"encrypt", "--gibtsnicht"}, "", 2, "Unbekanntes Argument"},
        {"no command", {}, "", 2, "Bitte „encrypt“ oder „decrypt“ angeben."},
        {"raw and shown", {"decrypt", "--raw", "--shown"}, "", 2, "schließen einander aus"},
    };
    for (const auto& c : cases) {
        const TResult r = run(c.args, c.input);
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.name;
    }
}

TEST_F(Cli, OutIsUntouchedOnFailure) {
    write("out", "vorher");
    write("damaged", "-----BEGIN TARNWORT-----\nSGFsbG8=\n=AAAA\n-----END TARNWORT-----\n");
    const TResult r = withKey({"decrypt", "--in", path("damaged"), "--out", path("out")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(read("out"), "vorher");
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(m_dir)) {
        ++files;
    }
    EXPECT_EQ(files, 6u);  // key, stdin, stdout, stderr, out, damaged: no temporary left behind
}

TEST_F(Cli, SixtyFourMebibytes) {
    std::string plain(64 << 20, '\0');
    for (std::size_t i = 0; i < plain.size(); ++i) {
        plain[i] = static_cast<char>(1 + (i * 7919) % 254);
    }
    write("plain", plain);
    ASSERT_EQ(
        withKey({"encrypt", "--binary", "--in", path("plain"), "--out", path("block")}).status, 0);
    ASSERT_EQ(withKey({"decrypt", "--binary", "--in", path("block"), "--out", path("back")}).status,
              0);
    EXPECT_TRUE(read("back") == plain);
}

// Nothing that the window's commands or the command-line tool print holds the key.
TEST_F(Cli, NothingPrintsTheKey) {
    const std::string key = "Erkennbar-Geheim-4711";
    write("key", key + "\n");
    const std::vector<std::vector<std::string>> runs = {
        {"encrypt"}, {"encrypt", "--raw"}, {"decrypt"}, {"decrypt", "--shown"}, {"--gibtsnicht"}};
    for (const auto& args : runs) {
        for (const std::string input : {"Klartext\n", "abŁ", ""}) {
            const TResult r = withKey(args, input);
            EXPECT_EQ(r.out.find(key), std::string::npos);
            EXPECT_EQ(r.err.find(key), std::string::npos);
        }
    }

    // The window, with everything it prints to its standard streams caught in a file.
    std::fflush(nullptr);
    const int savedOut = dup(1);
    const int savedErr = dup(2);
    const int capture = ::open(path("window-output").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(capture, 1);
    dup2(capture, 2);
    {
        TForm1 form;
        form.show();
        windowtest::control<QComboBox>(form, "Schluessel")
            ->setEditText(QString::fromStdString(key));
        auto* eingabe = windowtest::control<TAnsiMemo>(form, "Eingabe");
        form.Button1Click();
        form.Button2Click();
        eingabe->setPlainText(QStringLiteral("abŁ"));
        windowtest::catchErrorBox([&] { form.Button1Click(); });
    }
    std::fflush(nullptr);
    dup2(savedOut, 1);
    dup2(savedErr, 2);
    ::close(capture);
    EXPECT_EQ(read("window-output").find(key), std::string::npos);
    // And the settings file is never written.
    if (const char* configHome = std::getenv("XDG_CONFIG_HOME")) {
        EXPECT_FALSE(fs::exists(fs::path(configHome) / "Tarnwort"));
    }
}

TEST_F(Cli, HelpIsGerman) {
    const TResult r = run({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Aufruf: tarnwort-cli encrypt|decrypt"), std::string::npos);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
