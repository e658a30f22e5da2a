// Every limit of tarnwort-cli at its edge, with the longest text made small: one byte or
// character under it and at it is taken, one over it refused, from a file, a mapped file, a pipe
// and a key file, and for each kind of text the commands take.
#include "TestDeadline.h"
#include "cli/CliFiles.h"
#include "cli/CliOptions.h"
#include "cli/CliRun.h"
#include "text/CommandError.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace tarnwort::cli;

constexpr std::uint64_t kLongest = 40;

// What a reading gives, or "refused: " and its message.
std::string outcome(const std::function<std::string()>& read) {
    try {
        return read();
    } catch (const tarnwort::TCommandError& e) {
        return std::string("refused: ") + e.what();
    }
}

// The same with standard input a pipe that holds bytes (less than a pipe's buffer) and ends.
std::string fromPipe(std::string_view bytes, const std::function<std::string()>& read) {
    int ends[2];
    EXPECT_EQ(::pipe(ends), 0);
    EXPECT_EQ(::write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(ends[1]);
    const int saved = ::dup(STDIN_FILENO);
    ::dup2(ends[0], STDIN_FILENO);
    ::close(ends[0]);
    std::string got = outcome(read);
    ::dup2(saved, STDIN_FILENO);
    ::close(saved);
    return got;
}

const std::string kTooLong =
    "refused: Der Text ist zu lang: höchstens 2147483647 Zeichen sind möglich.";

TEST(Limits, EachReadingAtTheLimitOfItsBytes) {
    const fs::path dir = fs::path(TARNWORT_TEST_TMP) / "limits";
    fs::create_directories(dir);
    const std::string path = (dir / "in").string();
    for (const std::uint64_t size : {kLongest - 1, kLongest, kLongest + 1}) {
        const std::string bytes(size, 'a');
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        const std::string expected = size <= kLongest ? bytes : kTooLong;
        EXPECT_EQ(outcome([&] { return std::string(MapFile(path, kLongest).view()); }), expected)
            << size;
        // A key past its limit is the key file's fault, not the text's.
        EXPECT_EQ(outcome([&] { return ReadKeyFile(path, 0, kLongest).value(); }),
                  size <= kLongest ? bytes
                                   : "refused: Die Schlüsseldatei „" + path +
                                         "“ ist zu groß: ein Schlüssel hat höchstens " +
                                         std::to_string(kLongest) + " Bytes.")
            << size;
        EXPECT_EQ(fromPipe(bytes, [] { return std::string(MapStandardInput(kLongest).view()); }),
                  expected)
            << size;
    }
}

// The most each kind of input may hold for a text of the longest length: its bytes, three
// bytes of UTF-8 for each character, and a block's four characters for three bytes with its
// lines around them.
TEST(Limits, InputsHoldTheLongestTextOfTheirKind) {
    const struct {
        std::vector<const char*> args;
        std::uint64_t most;
    } rows[] = {
        {{"encrypt"}, 3 * kLongest},
        {{"encrypt", "--binary"}, kLongest},
        {{"decrypt"}, 4 * kLongest},
        {{"decrypt", "--raw"}, kLongest},
        {{"decrypt", "--shown"}, 3 * kLongest},
    };
    for (const auto& row : rows) {
        std::vector<const char*> argv = {"tarnwort-cli"};
        argv.insert(argv.end(), row.args.begin(), row.args.end());
        TCliOptions options = ParseCliOptions(static_cast<int>(argv.size()), argv.data());
        options.longest = kLongest;
        EXPECT_EQ(MaxInputBytes(options), row.most) << row.args.back();
    }
}

std::string run(std::vector<const char*> args, std::string input) {
    args.insert(args.begin(), "tarnwort-cli");
    TCliOptions options = ParseCliOptions(static_cast<int>(args.size()), args.data());
    options.longest = kLongest;
    return outcome([&] {
        std::string written;
        RunCli(options, TInput(std::move(input)), "Wiesen")->write([&](std::string_view piece) {
            written.append(piece);
        });
        return written;
    });
}

// Texts of each kind at the longest length and one over, through the commands: the refusal
// names the length in characters, and nothing is made of a text that is too long.
TEST(Limits, TextsOfEachKindAtTheLongestLength) {
    const std::string refused = "refused: Der Text ist zu lang: höchstens " +
                                std::to_string(kLongest) + " Zeichen sind möglich.";
    for (const std::uint64_t length : {kLongest, kLongest + 1}) {
        const std::string bytes(length, 'x');
        std::string text;
        for (std::uint64_t i = 0; i < length; ++i) {
            text += "ä";
        }
        const std::string raw = run({"encrypt", "--binary", "--raw"}, bytes);
        const std::string block = run({"encrypt", "--binary", "--unsealed"}, bytes);
        const bool taken = length <= kLongest;
        for (const auto& [what, got] : std::initializer_list<std::pair<const char*, std::string>>{
                 {"encrypt --binary --raw", raw},
                 {"encrypt --binary --unsealed", block},
                 {"encrypt --raw", run({"encrypt", "--raw"}, text)},
                 {"encrypt --unsealed (UTF-8)", run({"encrypt", "--unsealed"}, text)},
                 {"encrypt --shown", run({"encrypt", "--shown"}, text)},
                 {"encrypt (sealed)", run({"encrypt"}, text)}}) {
            EXPECT_EQ(got.starts_with("refused: "), !taken) << what << " " << length << got;
            if (!taken) {
                EXPECT_EQ(got, refused) << what;
            }
        }
        // Cipher texts of the length, made without the limit, decrypted with it.
        TCliOptions unlimited;
        unlimited.binary = unlimited.raw = true;
        std::string cipherText;
        RunCli(unlimited, TInput(bytes), "Wiesen")->write([&](std::string_view piece) {
            cipherText.append(piece);
        });
        unlimited.raw = false;
        unlimited.unsealed = true;
        std::string simpleBlock;
        RunCli(unlimited, TInput(bytes), "Wiesen")->write([&](std::string_view piece) {
            simpleBlock.append(piece);
        });
        for (const auto& [what, args, input] :
             std::initializer_list<std::tuple<const char*, std::vector<const char*>, std::string>>{
                 {"decrypt --raw --binary", {"decrypt", "--raw", "--binary"}, cipherText},
                 {"decrypt (simple block)", {"decrypt", "--binary"}, simpleBlock}}) {
            EXPECT_EQ(run(args, input), taken ? bytes : refused) << what << " " << length;
        }
    }
}

// The read path, which FUSE and network file systems take (they are not mapped): reads that
// give 1, 2, 3 or 7 bytes at a time and one that fails, at the limit and one over. Runs as root
// with /dev/fuse (a file system of the test's own, tests/short-reads-fuse.py); skipped without.
TEST(Limits, TheReadPathInShortReadsAtTheLimit) {
    if (::geteuid() != 0 || ::access("/dev/fuse", R_OK | W_OK) != 0 ||
        ::access("/usr/bin/python3", X_OK) != 0) {
        GTEST_SKIP() << "mounting a file system needs root and /dev/fuse";
    }
    const fs::path mount = fs::path(TARNWORT_TEST_TMP) / "short-reads";
    ::umount2(mount.c_str(), MNT_DETACH);
    fs::remove_all(mount);
    fs::create_directories(mount);
    const pid_t server = ::fork();
    if (server == 0) {
        ::execl("/usr/bin/python3", "python3", TEST_SOURCE_DIR "/short-reads-fuse.py",
                mount.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    testdeadline::StartedChild(server);  // ended with the binary, should the test hang
    const fs::path probe = mount / "1-1.txt";
    for (int waited = 0; waited < 100 && !fs::exists(probe); ++waited) {
        ::usleep(50'000);
    }
    if (!fs::exists(probe)) {
        ::kill(server, SIGKILL);
        ::waitpid(server, nullptr, 0);
        GTEST_SKIP() << "the file system did not mount (python3-fusepy missing?)";
    }
    const auto letters = [](std::uint64_t size) {
        std::string text;
        for (std::uint64_t i = 0; i < size; ++i) {
            text.push_back(static_cast<char>('a' + i % 26));
        }
        return text;
    };
    for (const int chunk : {1, 2, 3, 7}) {
        for (const std::uint64_t size : {kLongest - 1, kLongest, kLongest + 1}) {
            const std::string name =
                (mount / (std::to_string(size) + "-" + std::to_string(chunk) + ".txt")).string();
            const std::string expected = size <= kLongest ? letters(size) : kTooLong;
            EXPECT_EQ(outcome([&] { return std::string(MapFile(name, kLongest).view()); }),
                      expected)
                << size << " bytes, " << chunk << " a read";
        }
    }
    const std::string failing = (mount / "40-3-eio20.txt").string();
    EXPECT_EQ(outcome([&] { return std::string(MapFile(failing, kLongest).view()); }),
              "refused: Die Datei „" + failing + "“ lässt sich nicht lesen (Ein-/Ausgabefehler).");
    ::umount2(mount.c_str(), MNT_DETACH);
    ::kill(server, SIGTERM);
    ::waitpid(server, nullptr, 0);
    testdeadline::EndedChild(server);
}

}  // namespace
