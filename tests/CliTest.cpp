// tarnwort-cli as a user runs it: round trips in each mode, the window's cipher text, refusals
// with their exit status, and --out left untouched on failure.
#include "WindowTestSupport.h"
#include "cipher/Cipher.h"
#include "text/Utf8Text.h"
#include "textblock/TextBlock.h"

#include "CliTestSupport.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <QAction>
#include <QClipboard>
#include <QComboBox>

namespace {

using clitest::Cli;
using clitest::TResult;
namespace fs = std::filesystem;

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
    EXPECT_TRUE(block.out.starts_with("-----BEGIN TARNWORT VERSIEGELT-----\n"));
    EXPECT_EQ(withKey({"decrypt"}, "Mail davor\n" + block.out + "danach").out, text);

    const struct {
        std::vector<std::string> encrypt, decrypt;
        std::string plain;
    } modes[] = {
        {{"encrypt", "--binary"}, {"decrypt", "--binary"}, allBytes()},
        {{"encrypt", "--unsealed"}, {"decrypt"}, text},
        {{"encrypt", "--binary", "--unsealed"}, {"decrypt", "--binary"}, allBytes()},
        {{"encrypt", "--raw"}, {"decrypt", "--raw"}, text},
        {{"encrypt", "--binary", "--raw"}, {"decrypt", "--binary", "--raw"}, allBytes()},
        {{"encrypt", "--shown"}, {"decrypt", "--shown"}, text},
    };
    for (const auto& m : modes) {
        const TResult encrypted = withKey(m.encrypt, m.plain);
        ASSERT_EQ(encrypted.status, 0) << encrypted.err;
        const TResult decrypted = withKey(m.decrypt, encrypted.out);
        ASSERT_EQ(decrypted.status, 0) << decrypted.err;
        EXPECT_EQ(decrypted.out, m.plain) << m.encrypt.back() << " " << m.encrypt.size();
    }
    // A 0 or a 255 in a UTF-8 text, which a key of high bytes keeps, takes the way of bytes held
    // whole.
    write("key", "ÿÿÿÿ\n");
    for (const std::vector<std::string>& encrypt :
         {std::vector<std::string>{"encrypt", "--unsealed"}, {"encrypt", "--raw"}}) {
        const std::string lossy = text + "ÿ\u2400";
        const TResult encrypted = withKey(encrypt, lossy);
        ASSERT_EQ(encrypted.status, 0) << encrypted.err;
        std::vector<std::string> decrypt = {"decrypt"};
        if (encrypt.back() == "--raw") {
            decrypt.push_back("--raw");
        }
        // The picture ␀ stands for the byte 0, which comes back as itself.
        EXPECT_EQ(withKey(decrypt, encrypted.out).out, text + "ÿ" + std::string(1, '\0'))
            << encrypt.back();
    }
    write("key", "Wiesen\n");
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

    const TResult cli = withKey({"encrypt", "--unsealed"}, text.toStdString());
    ASSERT_EQ(cli.status, 0) << cli.err;
    EXPECT_EQ(textblock::Read(cli.out), windowCipher);
    const TResult raw = withKey({"encrypt", "--raw"}, text.toStdString());
    EXPECT_EQ(raw.out, windowCipher);
}

// A sealed block goes from the window to the command line and back; a wrong key is refused
// and leaves --out as it was.
TEST_F(Cli, SealedBlocksBetweenWindowAndCli) {
    const std::string text = "Grüße aus Köln\nZweite Zeile\n";
    write("key", "Wiesenweg\n");  // not a shipped key, which the window would ask about
    TForm1 form;
    form.setSealCosts({1, 8});
    windowtest::control<QComboBox>(form, "Schluessel")->setEditText("Wiesenweg");
    windowtest::control<TAnsiMemo>(form, "Eingabe")->setPlainText(QString::fromStdString(text));
    form.Button1Click();
    form.findChild<QAction*>("copyAsTextBlock")->trigger();
    const std::string copied = QGuiApplication::clipboard()->text().toStdString();
    ASSERT_TRUE(copied.starts_with("-----BEGIN TARNWORT VERSIEGELT-----\n"));
    EXPECT_EQ(withKey({"decrypt"}, copied).out, text);

    const TResult fromCli = withKey({"encrypt"}, "Von der Befehlszeile\n");
    ASSERT_EQ(fromCli.status, 0) << fromCli.err;
    auto* ausgabe = windowtest::control<TAnsiMemo>(form, "Ausgabe");
    ausgabe->setPlainText(QString::fromStdString(fromCli.out));
    form.Button2Click();
    EXPECT_EQ(windowtest::control<TAnsiMemo>(form, "Eingabe")->text(), "Von der Befehlszeile\r\n");

    write("wrong", "Wiese\n");
    write("out", "vorher");
    const TResult wrong =
        run({"decrypt", "--key-file", path("wrong"), "--out", path("out")}, copied);
    EXPECT_EQ(wrong.status, 1);
    EXPECT_EQ(wrong.err,
              "tarnwort-cli: Der Schlüssel passt nicht, oder der Textblock wurde verändert.\n");
    EXPECT_EQ(read("out"), "vorher");
}

TEST_F(Cli, RefusalsAndTheirExitStatus) {
    write("emptykey", "\n");
    write("bomkey", "\xEF\xBB\xBF");
    write("lossykey", "\x01");
    write("omegakey", "Schlüssel€Ω\n");
    write("latin1key", "Schl\xFCssel\n");
    fs::create_directory(path("folder"));
    const std::string longName = path(std::string(256, 'x'));
    // 2^31 bytes, one more than the cipher takes; sparse, so it costs no disk.
    write("huge", "");
    fs::resize_file(path("huge"), std::uintmax_t(1) << 31);
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string input;
        int status;
        std::string message;
        std::vector<std::string> absent = {};  // besides a key: what the message must not name
    } cases[] = {
        {"no Windows-1252 byte",
         {"encrypt", "--key-file", path("key")},
         "abŁ",
         1,
         "Das Zeichen „Ł“ in Zeile 1, Spalte 3 gibt es im Zeichensatz Windows-1252 nicht."},
        {"lossy byte, named by its offset",
         {"encrypt", "--binary", "--key-file", path("lossykey")},
         "ab\xFF",
         1,
         "Byte 3 (Wert 255) lässt sich mit diesem Schlüssel nicht verlustfrei verschlüsseln: "
         "--binary ist für 8-Bit-Texte aus den Bytes 1 bis 254"},
        {"lossy character after CR LF, named by its place",
         {"encrypt", "--key-file", path("lossykey")},
         "a\r\nbÿ",
         1,
         "Das Zeichen „ÿ“ in Zeile 2, Spalte 2 lässt sich mit diesem Schlüssel nicht "
         "verlustfrei verschlüsseln."},
        {"key file of only a byte-order mark",
         {"encrypt", "--key-file", path("bomkey")},
         "Text",
         1,
         "Bitte einen Schlüssel eingeben.",
         {path("bomkey")}},
        {"empty text: nothing to encrypt, nothing written",
         {"encrypt", "--key-file", path("bomkey")},
         "",
         1,
         "Nichts zu verschlüsseln: die Eingabe ist leer."},
        {"lossy character, named by its place",
         {"encrypt", "--key-file", path("lossykey")},
         "a\nbÿ",
         1,
         "Das Zeichen „ÿ“ in Zeile 2, Spalte 2 lässt sich mit diesem Schlüssel nicht "
         "verlustfrei verschlüsseln."},
        {"empty key file, named by its place",
         {"encrypt", "--key-file", path("emptykey")},
         "Text",
         1,
         "Die Schlüsseldatei (Argument 3) ist leer.",
         {path("emptykey")}},
        // A key typed where the file's name goes is never repeated.
        {"no such key file, named by its place",
         {"encrypt", "--unsealed", "--key-file=Geheim6"},
         "Text",
         1,
         "Die Schlüsseldatei (Argument 3) lässt sich nicht öffnen (Datei oder Ordner nicht "
         "gefunden)."},
        {"a key descriptor that is the text's own input",
         {"encrypt", "--unsealed", "--key-fd", "0"},
         "geheim\n",
         1,
         "Der Dateideskriptor 0 ist die Standardeingabe, aus der der Text kommt"},
        // The key never comes from the text's own input, by whatever name.
        {"a key file that is standard input, the text's input",
         {"encrypt", "--unsealed", "--key-file", "/dev/stdin"},
         "geheim\n",
         1,
         "Die Schlüsseldatei (Argument 4) ist die Datei, aus der der Text kommt"},
        {"a key file that is the input file",
         {"encrypt", "--unsealed", "--key-file", path("key"), "-i", path("key")},
         "",
         1,
         "Die Schlüsseldatei (Argument 4) ist die Datei, aus der der Text kommt"},
        {"a key file that does not end, refused as the key's",
         {"encrypt", "--unsealed", "--key-file", "/dev/zero"},
         "Text",
         1,
         "Die Schlüsseldatei (Argument 4) ist zu groß: ein Schlüssel hat höchstens 1048576 "
         "Bytes."},
        {"key without a byte",
         {"encrypt", "--key-file", path("omegakey")},
         "Text",
         1,
         "Der Schlüssel enthält ein Zeichen, das es im Zeichensatz Windows-1252 nicht gibt."},
        {"key file not UTF-8",
         {"encrypt", "--key-file", path("latin1key")},
         "Text",
         1,
         "Die Schlüsseldatei ist kein gültiges UTF-8."},
        {"missing input file as a plain argument, not repeated",
         {"encrypt", "geheim", "--key-file", path("key")},
         "Text",
         1,
         "Die Eingabedatei (Argument 2) lässt sich nicht öffnen (Datei oder Ordner nicht "
         "gefunden); ihr Name wird nicht wiederholt"},
        {"stray argument after the input file, not repeated",
         {"encrypt", path("key"), "geheim", "--key-file", path("key")},
         "Text",
         2,
         "Unbekanntes Argument an Stelle 3 (es wird nicht wiederholt"},
        {"no such input",
         {"encrypt", "--key-file", path("key"), "--in", path("fehlt")},
         "",
         1,
         "Die Datei lässt sich nicht öffnen: „" + path("fehlt") +
             "“ (Datei oder Ordner nicht gefunden)",
         {"Argument"}},
        {"input is a folder",
         {"encrypt", "--key-file", path("key"), "--in", path("folder")},
         "",
         1,
         "(das ist ein Ordner)",
         {"Argument"}},
        {"output is a folder",
         {"encrypt", "--key-file", path("key"), "--out", path("folder")},
         "Text",
         1,
         "Die Ausgabedatei lässt sich nicht schreiben: „" + path("folder") +
             "“ (das ist ein Ordner)"},
        {"name too long",
         {"encrypt", "--key-file", path("key"), "--out", longName},
         "Text",
         1,
         "(der Name ist zu lang)"},
        {"input too long, refused before it is read",
         {"encrypt", "--binary", "--key-file", path("key"), "--in", path("huge")},
         "",
         1,
         "Der Text ist zu lang: höchstens 2147483647 Zeichen sind möglich."},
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
         "Kein Schlüssel: --key-file DATEI oder --key-fd N angeben oder am Terminal aufrufen."},
        {"key on the command line",
         {"encrypt", "--key", "geheim"},
         "Text",
         2,
         "Den Schlüssel nie auf der Befehlszeile angeben"},
        // A mistyped option is named, with the closest where one is near; a word that could
        // be a key is not.
        {"unknown option", {"encrypt", "--gibtsnicht"}, "", 2, "Unbekannte Option „--gibtsnicht“."},
        {"mistyped option",
         {"encrypt", "--outt", "x"},
         "",
         2,
         "Unbekannte Option „--outt“. Meinten Sie „--out“?"},
        {"mistyped key option",
         {"encrypt", "--key-fiel", "k"},
         "",
         2,
         "Unbekannte Option „--key-fiel“. Meinten Sie „--key-file“?"},
        {"short option", {"encrypt", "-x"}, "", 2, "Unbekannte Option „-x“.\n"},
        {"a key after a dash",
         {"encrypt", "-geheim!"},
         "",
         2,
         "Unbekanntes Argument an Stelle 2 (es wird nicht wiederholt"},
        {"a key glued to -k",
         {"encrypt", "-kgeheim"},
         "",
         2,
         "Den Schlüssel nie auf der Befehlszeile angeben"},
        {"a folder as the input",
         {"decrypt", "--key-file", path("key"), path("folder")},
         "",
         1,
         "Die Eingabedatei (Argument 4) lässt sich nicht lesen (das ist ein Ordner).",
         {path("folder"), "„"}},
        {"a folder as the input to encrypt",
         {"encrypt", "--key-file", path("key"), path("folder")},
         "",
         1,
         "Die Eingabedatei (Argument 4) lässt sich nicht lesen (das ist ein Ordner).",
         {path("folder"), "„"}},
        {"a folder given with --in to decrypt, named",
         {"decrypt", "--key-file", path("key"), "--in", path("folder")},
         "",
         1,
         "Die Datei „" + path("folder") + "“ lässt sich nicht lesen (das ist ein Ordner).",
         {"Argument"}},
        {"a missing input to decrypt as the first plain argument, not repeated",
         {"decrypt", "geheim", "--key-file", path("key")},
         "",
         1,
         "Die Eingabedatei (Argument 2) lässt sich nicht öffnen",
         {"„"}},
        {"no command", {}, "", 2, "Bitte „encrypt“ oder „decrypt“ angeben."},
        {"raw and shown", {"decrypt", "--raw", "--shown"}, "", 2, "schließen einander aus"},
    };
    for (const auto& c : cases) {
        const TResult r = run(c.args, c.input);
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
        EXPECT_EQ(r.err.find("geheim"), std::string::npos) << c.name;
        EXPECT_EQ(r.err.find("Geheim6"), std::string::npos) << c.name;
        for (const std::string& absent : c.absent) {
            EXPECT_EQ(r.err.find(absent), std::string::npos) << c.name << ": " << r.err;
        }
        EXPECT_EQ(r.out, "") << c.name;
    }
}

// A file that another program changes while it is read: the run fails with the message, and
// what encrypt wrote ends without the block's END line, so that no reader takes it for a block.
// The output goes into a FIFO that the test reads slowly, so that the change comes while the
// file is read the second time (decrypt's block is changed in many places, as the cipher does
// not read it from its start).
TEST_F(Cli, AFileChangedWhileItIsReadIsRefused) {
    std::string text;
    for (int i = 0; text.size() < (24u << 20); ++i) {
        text += "Zeile " + std::to_string(i) + ": Grüße aus Köln, „Straße“ für 5 €\r\n";
    }
    write("big", text);
    ASSERT_EQ(
        withKey({"encrypt", "--unsealed", "--in", path("big"), "--out", path("block")}).status, 0);
    const std::string block = read("block");
    const struct {
        const char* name;
        bool decrypt;
        bool punch;  // a hole punched, else characters rewritten in place
    } cases[] = {{"rewritten in place", false, false},
                 {"a hole punched", false, true},
                 {"decrypt: rewritten in place", true, false},
                 {"decrypt: a hole punched", true, true}};
    for (const auto& c : cases) {
        write("big", c.decrypt ? block : text);
        fs::remove(path("pipe"));
        ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
        // Open for reading first: the program's open for writing waits for a reader.
        const int pipe = ::open(path("pipe").c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(pipe, 0);
        const pid_t pid =
            start(c.decrypt ? std::vector<std::string>{"decrypt", "--key-file", path("key"), "--in",
                                                       path("big")}
                            : std::vector<std::string>{"encrypt", "--unsealed", "--key-file",
                                                       path("key"), "--in", path("big")},
                  {}, path("pipe"));
        ::fcntl(pipe, F_SETFL, 0);
        // What the program writes, within seconds: a program that stops writing fails the test
        // at once, and is ended.
        const auto readSome = [&](char* to, std::size_t size) -> ssize_t {
            pollfd ready{pipe, POLLIN, 0};
            if (::poll(&ready, 1, 10000) != 1) {
                ADD_FAILURE() << c.name << ": no output for 10 s";
                ::kill(pid, SIGKILL);
                return -1;
            }
            return ::read(pipe, to, size);
        };
        std::string out(1 << 20, '\0');
        std::size_t got = 0;
        while (got < out.size()) {
            const ssize_t n = readSome(out.data() + got, out.size() - got);
            if (n <= 0) {
                ::close(pipe);
                finish(pid);
                FAIL() << c.name << ": the output ended after " << got << " bytes";
            }
            got += static_cast<std::size_t>(n);
        }
        const int file = ::open(path("big").c_str(), O_WRONLY);
        if (c.punch) {
            if (::fallocate(file, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, 16 << 20, 1 << 20) !=
                0) {
                ::close(file);
                ::close(pipe);
                finish(pid);
                GTEST_SKIP() << "no holes on this file system: " << std::strerror(errno);
            }
        } else if (c.decrypt) {
            // Still Base64, as many characters: four of a line rewritten every MiB.
            for (std::size_t at = 2 << 20; at + 64 < block.size(); at += 1 << 20) {
                const std::size_t line = block.find('\n', at) + 1;
                ASSERT_EQ(::pwrite(file, block[line] == 'Q' ? "RUJD" : "QUJD", 4,
                                   static_cast<off_t>(line)),
                          4);
            }
        } else {
            // As many bytes, and as many characters: only the content tells.
            const off_t at = static_cast<off_t>(text.find("Zeile", 20 << 20));
            ASSERT_EQ(::pwrite(file, "XY", 2, at), 2);
        }
        ::close(file);
        char rest[1 << 16];
        for (ssize_t n; (n = readSome(rest, sizeof rest)) > 0;) {
            out.append(rest, static_cast<std::size_t>(n));
        }
        ::close(pipe);
        const TResult r = finish(pid);
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_NE(r.err.find("Die Eingabe hat sich geändert, während sie gelesen wurde."),
                  std::string::npos)
            << c.name << ": " << r.err;
        EXPECT_EQ(out.find("-----END TARNWORT-----"), std::string::npos) << c.name;
    }
}

// Text mode writes a plain text as it was read; only a terminal sees control pictures.
TEST_F(Cli, TextModeGivesBackControlBytes) {
    const std::string plain = "Seite\fzwei \x1B[31mrot\x1B[0m\rCR allein\tTab\nEnde\n";
    write("plain", plain);
    ASSERT_EQ(withKey({"encrypt", "--in", path("plain"), "--out", path("block")}).status, 0);
    const TResult back = withKey({"decrypt", "--in", path("block"), "--out", path("back")});
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(read("back"), plain);
    // A byte-order mark before a text or a key is not part of it.
    write("key", "\xEF\xBB\xBFWiesen\n");
    const TResult withMark = withKey({"decrypt", "--in", path("block")});
    EXPECT_EQ(withMark.out, plain);
    EXPECT_EQ(withKey({"encrypt", "--raw"}, "\xEF\xBB\xBF" + plain).out,
              withKey({"encrypt", "--raw"}, plain).out);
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

// A text of several MiB goes out in many pieces: the block, the raw bytes and the plain text
// are those of the whole text, wherever the pieces cut its lines.
TEST_F(Cli, LargeTextGoesOutInPieces) {
    std::string text;
    std::string expected;  // as decrypt gives it back: CR LF as LF
    for (int i = 0; text.size() < (3 << 20); ++i) {
        const std::string line = "Grüße aus Köln, Zeile " + std::to_string(i);
        const char* end = i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\rweiter\n";
        text += line + end;
        expected += line + (i % 3 == 0 ? "\n" : end);
    }
    const std::string cipherText =
        cipher::Encrypt(tarnwort::utf8text::BytesFromUtf8(std::string_view(text)), "Wiesen");
    write("plain", text);
    const TResult block = withKey({"encrypt", "--unsealed", "--in", path("plain")});
    const TResult raw = withKey({"encrypt", "--raw", "--in", path("plain")});
    ASSERT_EQ(block.status, 0) << block.err;
    EXPECT_TRUE(block.out == textblock::Write(cipherText));
    EXPECT_TRUE(raw.out == cipherText);
    EXPECT_TRUE(withKey({"decrypt"}, block.out).out == expected);
    EXPECT_TRUE(withKey({"decrypt", "--raw"}, cipherText).out == expected);
}

// Nothing that the window's commands or the command-line tool print holds the key.
TEST_F(Cli, NothingPrintsTheKey) {
    const std::string key = "Erkennbar-Geheim-4711";
    // A key refused for its character: the message must not name it.
    const std::string refusedKey = "Geheim-Ω-0815";
    for (const std::string& k : {key, refusedKey}) {
        write("key", k + "\n");
        const std::vector<std::vector<std::string>> runs = {{"encrypt"},
                                                            {"encrypt", "--raw"},
                                                            {"decrypt"},
                                                            {"decrypt", "--shown"},
                                                            {"--gibtsnicht"},
                                                            {"encrypt", k},
                                                            {"decrypt", "--key=" + k}};
        for (const auto& args : runs) {
            for (const std::string input : {"Klartext\n", "abŁ", ""}) {
                const TResult r = withKey(args, input);
                for (const std::string& secret : {k, std::string("Ω")}) {
                    EXPECT_EQ(r.out.find(secret), std::string::npos);
                    EXPECT_EQ(r.err.find(secret), std::string::npos) << r.err;
                }
            }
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
        eingabe->setPlainText(QStringLiteral("Klartext"));
        windowtest::control<QComboBox>(form, "Schluessel")
            ->setEditText(QString::fromStdString(refusedKey));
        const auto seen = windowtest::catchErrorBox([&] { form.Button1Click(); });
        EXPECT_TRUE(seen.shown);
        EXPECT_TRUE(seen.text.startsWith(QStringLiteral("Der Schlüssel enthält")))
            << seen.text.toStdString();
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

// The habits of the command line's best peers: the input as a plain argument, short options,
// --option=value, "-" for the standard streams, the key on a descriptor.
TEST_F(Cli, TheCommandLineHabitsOfItsPeers) {
    const std::string text = "Grüße\n";
    write("plain", text);
    const std::string expected = withKey({"encrypt", "--raw"}, text).out;
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string input;
        const char* outFile;  // where the output lands, else the standard output
    } cases[] = {
        {"plain argument", {"encrypt", "--raw", path("plain")}, "", nullptr},
        {"-i", {"encrypt", "--raw", "-i", path("plain")}, "", nullptr},
        {"--in=", {"encrypt", "--raw", "--in=" + path("plain")}, "", nullptr},
        {"- for stdin", {"encrypt", "--raw", "-"}, text, nullptr},
        {"-o", {"encrypt", "--raw", "-o", path("o1")}, text, "o1"},
        {"--out=", {"encrypt", "--raw", "--out=" + path("o2")}, text, "o2"},
        {"- for stdout", {"encrypt", "--raw", "--out", "-"}, text, nullptr},
    };
    for (const auto& c : cases) {
        const TResult r = withKey(c.args, c.input);
        EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
        EXPECT_TRUE((c.outFile ? read(c.outFile) : r.out) == expected) << c.name;
    }
    // The key on a descriptor (here the standard input), the text from a file.
    const TResult fromFd = run({"encrypt", "--raw", "--key-fd", "0", path("plain")}, "Wiesen\n");
    EXPECT_EQ(fromFd.status, 0) << fromFd.err;
    EXPECT_TRUE(fromFd.out == expected);
    EXPECT_EQ(run({"--version"}).out, "tarnwort-cli 1.6\n");
}

// Decrypt says when it opened a simple block, which nobody has checked, and --sealed-only
// refuses one; encrypt warns of a key that every Tarnwort has built in where it seals.
TEST_F(Cli, SaysWhatProtectsTheText) {
    const std::string note =
        "tarnwort-cli: Hinweis: Einfacher Textblock: nicht geschützt und nicht auf Veränderung "
        "geprüft.\n";
    const std::string warning =
        "tarnwort-cli: Warnung: Dieser Schlüssel ist in jedem Tarnwort "
        "eingebaut und schützt nichts.\n";
    write("key", "Ein eigener Schlüssel\n");
    const std::string simple = withKey({"encrypt", "--unsealed"}, "Text").out;
    const std::string sealed = withKey({"encrypt"}, "Text").out;
    EXPECT_EQ(withKey({"encrypt"}, "Text").err, "");

    const TResult fromSimple = withKey({"decrypt"}, simple);
    EXPECT_EQ(fromSimple.out, "Text");
    EXPECT_EQ(fromSimple.err, note);
    EXPECT_EQ(withKey({"decrypt"}, sealed).err, "");
    for (const char* option : {"--sealed-only", "--nur-versiegelt"}) {
        const TResult refused = withKey({"decrypt", option}, simple);
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.out, "");
        EXPECT_NE(refused.err.find("--sealed-only nimmt nur einen versiegelten"),
                  std::string::npos);
        EXPECT_EQ(withKey({"decrypt", option}, sealed).out, "Text");
    }

    // Only a sealed block would protect the text; the other forms protect nothing with any key.
    for (const char* shipped : {"Sonnenblumenfeld7", "Gärtnerei", "Tau"}) {
        write("key", std::string(shipped) + "\n");
        EXPECT_EQ(withKey({"encrypt"}, "Text").err, warning) << shipped;
        for (const char* form : {"--unsealed", "--raw", "--shown"}) {
            EXPECT_EQ(withKey({"encrypt", form, "--out", path("out")}, "Text").err, "")
                << shipped << " " << form;
        }
    }
}

TEST_F(Cli, HelpIsGermanAndEndsWithExamples) {
    const TResult r = run({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Aufruf: tarnwort-cli encrypt|decrypt"), std::string::npos);
    const std::size_t examples = r.out.find("\nBeispiele:\n");
    ASSERT_NE(examples, std::string::npos);
    for (const char* example :
         {"tarnwort-cli encrypt brief.txt -o brief.block", "tarnwort-cli decrypt brief.block",
          "tarnwort-cli encrypt --key-file schluessel.txt"}) {
        EXPECT_NE(r.out.find(example, examples), std::string::npos) << example;
    }
}

// The first word is the command: a near miss, in English or German, is named with the command
// meant; any other word there is not repeated.
TEST_F(Cli, AMistypedCommandIsNamedWithTheOneMeant) {
    const struct {
        const char* word;
        const char* message;
    } cases[] = {
        {"encrpyt", "Unbekannter Befehl „encrpyt“. Meinten Sie „encrypt“?"},
        {"decryp", "Unbekannter Befehl „decryp“. Meinten Sie „decrypt“?"},
        {"verschlüsseln", "Unbekannter Befehl „verschlüsseln“. Meinten Sie „encrypt“?"},
        {"entschluesseln", "Unbekannter Befehl „entschluesseln“. Meinten Sie „decrypt“?"},
        {"Geheim6", "Unbekanntes Argument an Stelle 1 (es wird nicht wiederholt"},
    };
    for (const auto& c : cases) {
        const TResult r = run({c.word, "brief.txt"});
        EXPECT_EQ(r.status, 2) << c.word;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        if (std::string(c.word) == "Geheim6") {
            EXPECT_EQ(r.err.find("Geheim6"), std::string::npos) << r.err;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
