// What --out does to what it points at: each kind of target keeps its kind and gets the output,
// and a signal during a large output leaves nothing behind.
#include "CliTestSupport.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <future>
#include <thread>

namespace {

using clitest::Cli;
using clitest::TResult;
namespace fs = std::filesystem;

struct stat statOf(const std::string& path, bool followLinks = true) {
    struct stat info {};
    EXPECT_EQ(followLinks ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info), 0) << path;
    return info;
}

class CliOut : public Cli {
  protected:
    void SetUp() override {
        Cli::SetUp();
        write("plain", "Hallo\n");
        m_expected = withKey({"encrypt", "--raw", "--in", path("plain")}).out;
        ASSERT_FALSE(m_expected.empty());
    }

    void encryptTo(const std::string& out) const {
        const TResult r = withKey({"encrypt", "--raw", "--in", path("plain"), "--out", out});
        EXPECT_EQ(r.status, 0) << out << ": " << r.err;
    }

    std::string m_expected;
};

TEST_F(CliOut, ARegularFileIsReplacedAndKeepsItsMode) {
    write("out", "vorher");
    ::chmod(path("out").c_str(), 0640);
    const ino_t before = statOf(path("out")).st_ino;
    encryptTo(path("out"));
    EXPECT_EQ(read("out"), m_expected);
    const struct stat after = statOf(path("out"));
    EXPECT_NE(after.st_ino, before);  // a new file took the name at once
    EXPECT_EQ(after.st_mode & 07777, 0640u);

    const std::string longName(255, 'n');  // as long as the file system allows
    encryptTo(path(longName));
    EXPECT_EQ(read(longName), m_expected);
    EXPECT_EQ(names(), (std::vector<std::string>{"key", longName, "out", "plain", "stderr", "stdin",
                                                 "stdout"}));
}

TEST_F(CliOut, ASymbolicLinkStaysALink) {
    fs::create_directory(path("sub"));
    write("real", "vorher");
    fs::create_symlink("../real", path("sub/link"));
    fs::create_symlink("noch-nicht-da", path("dangling"));
    encryptTo(path("sub/link"));
    encryptTo(path("dangling"));
    EXPECT_TRUE(fs::is_symlink(path("sub/link")));
    EXPECT_TRUE(fs::is_symlink(path("dangling")));
    EXPECT_EQ(read("real"), m_expected);
    EXPECT_EQ(read("noch-nicht-da"), m_expected);
    EXPECT_EQ(names(), (std::vector<std::string>{"dangling", "key", "noch-nicht-da", "plain",
                                                 "real", "stderr", "stdin", "stdout", "sub"}));
}

// The kernel's rules for sticky folders that everyone writes to (/tmp): a link that another
// user planted there is not followed, at the end of the path or as one of its folders, and
// another user's FIFO, socket or file there is not written into; the user's own link is
// followed. Needs a second uid.
TEST_F(CliOut, AnotherUsersEntryInAStickyFolderIsNotUsed) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "an entry of another user needs root to make";
    }
    fs::create_directory(path("tmp"));
    ::chmod(path("tmp").c_str(), 01777);
    fs::create_directory(path("theirs"));
    write("target", "vorher");
    write("tmp/file", "vorher");
    fs::create_symlink(path("target"), path("tmp/foreign"));
    fs::create_symlink(path("theirs"), path("tmp/folder"));
    ASSERT_EQ(::mkfifo(path("tmp/fifo").c_str(), 0622), 0);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path("tmp/socket").c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    for (const char* entry : {"foreign", "folder", "fifo", "socket", "file"}) {
        ASSERT_EQ(::lchown(path(std::string("tmp/") + entry).c_str(), 65534, 65534), 0) << entry;
    }
    // A reader on the FIFO, so that an open for writing would not wait.
    const int reader = ::open(path("tmp/fifo").c_str(), O_RDONLY | O_NONBLOCK);
    const struct {
        const char* out;
        const char* message;
    } cases[] = {
        {"tmp/foreign", "über eine symbolische Verknüpfung eines anderen Benutzers"},
        {"tmp/folder/brief.txt", "über eine symbolische Verknüpfung eines anderen Benutzers"},
        {"tmp/fifo", "gehört einem anderen Benutzer"},
        {"tmp/socket", "gehört einem anderen Benutzer"},
        {"tmp/file", "gehört einem anderen Benutzer"},
    };
    for (const auto& c : cases) {
        const TResult refused = withKey({"encrypt", "--out", path(c.out)}, "Text");
        EXPECT_EQ(refused.status, 1) << c.out;
        EXPECT_NE(refused.err.find(c.message), std::string::npos) << refused.err;
    }
    char buffer[16];
    EXPECT_EQ(::read(reader, buffer, sizeof buffer), 0);  // nothing came through the FIFO
    ::close(reader);
    ::close(listener);
    EXPECT_EQ(read("target"), "vorher");
    EXPECT_EQ(read("tmp/file"), "vorher");
    EXPECT_FALSE(fs::exists(path("theirs/brief.txt")));

    fs::create_symlink(path("target"), path("tmp/own"));
    encryptTo(path("tmp/own"));
    EXPECT_EQ(read("target"), m_expected);
}

// A descriptor named as the output is written into as it stands: where the shell opened it
// with >>, the output goes after what the file held; nothing is replaced.
TEST_F(CliOut, ADescriptorNamedIsWrittenIntoAsItStands) {
    for (const std::string name : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"}) {
        write("log", "alt\n");
        const std::string command = "'" TARNWORT_CLI "' encrypt --raw --key-file '" + path("key") +
                                    "' --in '" + path("plain") + "' --out " + name + " >> '" +
                                    path("log") + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << name;
        EXPECT_EQ(read("log"), "alt\n" + m_expected) << name;
    }
}

// A name that ends in "/" names a folder, and the empty name none.
TEST_F(CliOut, AFolderNameAndAnEmptyNameAreRefused) {
    write("existing", "vorher");
    const struct {
        std::string out;
        const char* reason;
    } cases[] = {
        {path("newname") + "/", "(Datei oder Ordner nicht gefunden)"},
        {path("existing") + "/", "(ein Teil des Pfads ist kein Ordner)"},
        {"", "Der Name der Ausgabedatei ist leer."},
    };
    for (const auto& c : cases) {
        const TResult refused = withKey({"encrypt", "--out", c.out}, "Text");
        EXPECT_EQ(refused.status, 1) << c.out;
        EXPECT_NE(refused.err.find(c.reason), std::string::npos) << refused.err;
    }
    EXPECT_FALSE(fs::exists(path("newname")));
    EXPECT_EQ(read("existing"), "vorher");
}

// Another user who plants a FIFO of their own at the output's name and takes it away again, as
// fast as they can, while the command runs again and again, in a sticky folder that everyone
// or their group may write to: nothing ever reaches them. (Run as root, which can be another
// user without one being made.)
TEST_F(CliOut, NothingReachesAnotherUserWhoPlantsAFifoAtTheName) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "another user needs root to be";
    }
    constexpr uid_t kOther = 54321;
    for (const mode_t mode : {01777, 01770}) {
        fs::remove_all(path("shared"));
        fs::create_directory(path("shared"));
        ASSERT_EQ(::chown(path("shared").c_str(), 0, kOther), 0);
        ASSERT_EQ(::chmod(path("shared").c_str(), mode), 0);
        const std::string out = path("shared/out");
        int stop[2];
        int told[2];
        ASSERT_EQ(::pipe(stop), 0);
        ASSERT_EQ(::pipe(told), 0);
        const pid_t other = ::fork();
        if (other == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setresgid(kOther, kOther, kOther) != 0 ||
                ::setresuid(kOther, kOther, kOther) != 0) {
                ::_exit(2);
            }
            // Ends with the test, whatever stops it (set after the change of user, which clears
            // it).
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::fcntl(stop[0], F_SETFL, O_NONBLOCK);
            std::vector<int> readers;
            long received = 0;
            char buffer[4096];
            for (char c; ::read(stop[0], &c, 1) != 1;) {
                if (::mkfifo(out.c_str(), 0666) == 0) {
                    // Only what comes through a FIFO of theirs counts: a file that the command
                    // put at the name meanwhile is the user's, readable as the user's umask says.
                    const int reader = ::open(out.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW);
                    struct stat opened {};
                    if (reader >= 0 && ::fstat(reader, &opened) == 0 && S_ISFIFO(opened.st_mode) &&
                        opened.st_uid == kOther) {
                        readers.push_back(reader);
                    } else if (reader >= 0) {
                        ::close(reader);
                    }
                    ::unlink(out.c_str());
                }
                for (const int reader : readers) {
                    for (ssize_t got; (got = ::read(reader, buffer, sizeof buffer)) > 0;) {
                        received += got;
                    }
                }
            }
            [[maybe_unused]] const auto put = ::write(told[1], &received, sizeof received);
            ::_exit(0);
        }
        testdeadline::StartedChild(other);
        // The child's ends, so that its end is seen at once, should it end without a word.
        ::close(stop[0]);
        ::close(told[1]);
        for (int run = 0; run < 200; ++run) {
            const TResult r = withKey({"encrypt", "--raw", "--in", path("plain"), "--out", out});
            EXPECT_TRUE(r.status == 0 || r.status == 1) << r.err;
            struct stat info {};
            if (::lstat(out.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
                ::unlink(out.c_str());
            }
        }
        ASSERT_EQ(::write(stop[1], "x", 1), 1);
        long received = -1;
        ASSERT_EQ(::read(told[0], &received, sizeof received), ssize_t(sizeof received));
        ::waitpid(other, nullptr, 0);
        testdeadline::EndedChild(other);
        EXPECT_EQ(received, 0) << "the other user received output, folder mode " << std::oct
                               << mode;
        for (const int fd : {stop[1], told[0]}) {
            ::close(fd);
        }
    }
}

// Each way that --out finds its target and puts the output in place, as root and as a user
// without privileges (a user id of its own, where the tests run as root): root has ways of its
// own (a link of a file by its descriptor without /proc), which would hide a broken one.
TEST_F(CliOut, EachPathAsRootAndAsAUserWithoutPrivileges) {
    constexpr unsigned kUser = 54321;
    for (const bool asUser : {false, true}) {
        if (asUser && ::geteuid() != 0) {
            continue;  // the tests' own user has no privileges to give up
        }
        const fs::path work = m_dir / (asUser ? "user" : "root");
        fs::create_directories(work / "sub");
        // A folder deep enough that a socket's path is longer than a socket address holds.
        const fs::path deep = work / std::string(60, 'd') / std::string(60, 'e');
        fs::create_directories(deep);
        const std::string socketPath = (deep / "socket").string();
        const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(listener, 0);
        ASSERT_EQ(::chdir(deep.c_str()), 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, "socket");
        ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::listen(listener, 4), 0);
        std::strcpy(address.sun_path, "deaf");
        const int deaf = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_EQ(::bind(deaf, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(deaf);  // a socket that nobody listens at
        ASSERT_EQ(::chdir(m_dir.c_str()), 0);
        std::ofstream(work / "old") << "vorher";
        ::chmod((work / "old").c_str(), 0640);
        if (asUser) {
            for (const auto& entry : fs::recursive_directory_iterator(work)) {
                ASSERT_EQ(::lchown(entry.path().c_str(), kUser, kUser), 0) << entry.path();
            }
            ASSERT_EQ(::chown(work.c_str(), kUser, kUser), 0);
            m_user = kUser;
        }
        const std::string in = (asUser ? "user" : "root");
        const struct {
            std::string out;
            const char* refused;  // nullptr where it is written
        } cases[] = {
            {in + "/sub/neu.txt", nullptr},                  // a name in a relative folder
            {(work / "neu-absolut.txt").string(), nullptr},  // a new name, absolute
            {in + "/old", nullptr},                          // an old file, replaced
            {socketPath, nullptr},                           // a socket, however long its path
            {(deep / "deaf").string(), "(niemand nimmt die Daten entgegen)"},
            {in + "/fehlt/", "(Datei oder Ordner nicht gefunden)"},
        };
        auto reader = std::async(std::launch::async, [listener] {
            const int peer = ::accept(listener, nullptr, nullptr);
            std::string got;
            char buffer[256];
            for (ssize_t n; peer >= 0 && (n = ::read(peer, buffer, sizeof buffer)) > 0;) {
                got.append(buffer, static_cast<std::size_t>(n));
            }
            ::close(peer);
            return got;
        });
        for (const auto& c : cases) {
            const TResult r = withKey({"encrypt", "--raw", "--in", path("plain"), "--out", c.out});
            const std::string what = c.out + (asUser ? " as a user" : " as root");
            if (c.refused == nullptr) {
                EXPECT_EQ(r.status, 0) << what << ": " << r.err;
            } else {
                EXPECT_EQ(r.status, 1) << what;
                EXPECT_NE(r.err.find(c.refused), std::string::npos) << what << ": " << r.err;
            }
        }
        EXPECT_EQ(reader.get(), m_expected);
        ::close(listener);
        m_user.reset();
        for (const char* written : {"sub/neu.txt", "neu-absolut.txt", "old"}) {
            EXPECT_EQ(testfolder::ContentOf(work / written), m_expected) << written;
            EXPECT_EQ(statOf((work / written).string()).st_uid, asUser ? kUser : 0u) << written;
        }
        EXPECT_EQ(statOf((work / "old").string()).st_mode & 07777, 0640u);
        EXPECT_FALSE(fs::exists(work / "fehlt"));
    }
}

// As many links as the kernel follows (40), and one more is refused.
TEST_F(CliOut, FortyLinksAreFollowedNotFortyOne) {
    for (const int links : {40, 41}) {
        const std::string dir = path("chain" + std::to_string(links));
        fs::create_directory(dir);
        for (int i = 0; i < links; ++i) {
            fs::create_symlink(i + 1 == links ? "target" : "link" + std::to_string(i + 1),
                               dir + "/link" + std::to_string(i));
        }
        const TResult r =
            withKey({"encrypt", "--raw", "--in", path("plain"), "--out", dir + "/link0"});
        if (links == 40) {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_TRUE(read("chain40/target") == m_expected);
        } else {
            EXPECT_EQ(r.status, 1);
            EXPECT_NE(r.err.find("(zu viele symbolische Verknüpfungen)"), std::string::npos)
                << r.err;
            EXPECT_FALSE(fs::exists(dir + "/target"));
        }
    }
}

// A listening Unix socket takes the output; /dev/tty without a controlling terminal refuses it
// with the reason, as a device.
TEST_F(CliOut, ASocketIsWrittenIntoAndAMissingTerminalSaysWhy) {
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = path("socket");
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    auto received = std::async(std::launch::async, [listener] {
        const int connection = ::accept(listener, nullptr, nullptr);
        std::string data;
        char buffer[4096];
        for (ssize_t got; (got = ::read(connection, buffer, sizeof buffer)) > 0;) {
            data.append(buffer, std::size_t(got));
        }
        ::close(connection);
        return data;
    });
    encryptTo(socketPath);
    EXPECT_TRUE(received.get() == m_expected);
    ::close(listener);

    const TResult noTerminal = withKey({"encrypt", "--in", path("plain"), "--out", "/dev/tty"});
    EXPECT_EQ(noTerminal.status, 1);
    EXPECT_NE(noTerminal.err.find("„/dev/tty“ (niemand nimmt die Daten entgegen)"),
              std::string::npos)
        << noTerminal.err;
}

// With the standard input closed (0<&-), the files that a run opens do not take its number:
// it reads as empty, and a file named by --in is read once, as itself.
TEST_F(CliOut, AClosedStandardInputIsEmpty) {
    for (const bool fromFile : {false, true}) {
        std::vector<std::string> args = {"decrypt", "--key-file", path("key"), "--out",
                                         path("out")};
        if (fromFile) {
            write("block", withKey({"encrypt", "--unsealed", "--in", path("plain")}).out);
            args.insert(args.end(), {"--in", path("block")});
        }
        const TResult r = run(args, kClosedInput);
        if (fromFile) {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(read("out"), "Hallo\n");
        } else {
            EXPECT_EQ(r.status, 1);
            EXPECT_NE(r.err.find("Nichts zu entschlüsseln: die Eingabe ist leer."),
                      std::string::npos)
                << r.err;
        }
    }
}

TEST_F(CliOut, AFifoIsWrittenInto) {
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    auto reader = std::async(std::launch::async, [&] { return read("fifo"); });
    encryptTo(path("fifo"));
    EXPECT_EQ(reader.get(), m_expected);
    EXPECT_TRUE(S_ISFIFO(statOf(path("fifo")).st_mode));
}

TEST_F(CliOut, ACharacterDeviceIsWrittenInto) {
    // The device of /dev/null, made here.
    if (::mknod(path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
        GTEST_SKIP() << "mknod needs privileges: " << std::strerror(errno);
    }
    encryptTo(path("null"));
    EXPECT_TRUE(S_ISCHR(statOf(path("null")).st_mode));
    EXPECT_EQ(statOf(path("null")).st_rdev, makedev(1, 3));
}

// A full disk: the device of /dev/full, made here (the machine's own is never written to).
TEST_F(CliOut, AFullDiskIsSaidAndLeavesNothing) {
    if (::mknod(path("full").c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
        GTEST_SKIP() << "mknod needs privileges: " << std::strerror(errno);
    }
    const TResult full = withKey({"encrypt", "--out", path("full")}, "Text");
    EXPECT_EQ(full.status, 1);
    EXPECT_NE(full.err.find("„" + path("full") + "“ (kein Platz mehr auf dem Datenträger)"),
              std::string::npos)
        << full.err;
    EXPECT_TRUE(S_ISCHR(statOf(path("full")).st_mode));
    // --help too fails when its text cannot be written.
    const TResult help = run({"--help"}, "", path("full"));
    EXPECT_EQ(help.status, 1);
    EXPECT_NE(help.err.find("kein Platz mehr auf dem Datenträger"), std::string::npos) << help.err;
}

TEST_F(CliOut, ASignalLeavesNothingBehind) {
    std::string plain(64 << 20, '\0');
    for (std::size_t i = 0; i < plain.size(); ++i) {
        plain[i] = static_cast<char>(1 + (i * 7919) % 254);
    }
    write("big", plain);
    plain.clear();
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        for (const int delayMs : {1, 10, 30, 60, 100}) {
            const pid_t pid = start({"encrypt", "--binary", "--raw", "--in", path("big"), "--out",
                                     path("out"), "--key-file", path("key")});
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            ::kill(pid, signal);
            finish(pid);
            // Either the whole output or nothing, and no temporary.
            if (fs::exists(path("out"))) {
                EXPECT_EQ(fs::file_size(path("out")), 64u << 20) << signal << " " << delayMs;
                fs::remove(path("out"));
            }
            EXPECT_EQ(names(), (std::vector<std::string>{"big", "key", "plain", "stderr", "stdin",
                                                         "stdout"}))
                << signal << " after " << delayMs << " ms";
        }
    }
}

}  // namespace
