// The secrets that the code promises to wipe are zero after use: the sealed block's derived key,
// the key file's read buffer and the key, and the prompt's buffer; and no memory that held a
// key or a sealed block's opened bytes goes back to the heap unwiped (a copy, or a string that
// grew), seen by the global operator delete that this binary replaces.
#include "FakeControls.h"
#include "WipeWatch.h"
#include "cipher/Cipher.h"
#include "cli/CliFiles.h"
#include "cli/CliOptions.h"
#include "cli/CliPrompt.h"
#include "cli/CliRun.h"
#include "text/Utf8Text.h"
#include "textblock/SealedBlock.h"
#include "ui/Commands.h"

#include <malloc.h>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sodium.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>

// While a secret is watched, every block freed is searched for it first.
namespace freed {
std::string g_secret;
bool g_inside = false;
std::size_t g_unwiped = 0;

// Every block is zeroed as it is freed, after the search: what a block held before it was given
// again (the test's own copies, made before the watch) is never taken for what its next owner
// left in it.
void check(void* p) {
    if (p == nullptr) {
        return;
    }
    const std::size_t size = ::malloc_usable_size(p);
    if (!g_secret.empty() && !g_inside && !wipewatch::inHook()) {
        g_inside = true;
        if (::memmem(p, size, g_secret.data(), g_secret.size()) != nullptr) {
            ++g_unwiped;
        }
        g_inside = false;
    }
    std::memset(p, 0, size);
}
}  // namespace freed

// The blocks come from malloc here too, so that malloc_usable_size tells their size.
void* operator new(std::size_t size) {
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    freed::check(p);
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    freed::check(p);
    std::free(p);
}
void operator delete[](void* p) noexcept {
    freed::check(p);
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    freed::check(p);
    std::free(p);
}

namespace {

using wipewatch::wipedHolding;

// How many blocks that held the secret were freed unwiped while run ran (and what it made went).
template <class Run>
std::size_t freedUnwiped(std::string_view secret, Run&& run) {
    freed::g_secret = secret;
    freed::g_unwiped = 0;
    run();
    const std::size_t unwiped = freed::g_unwiped;
    freed::g_secret.clear();
    return unwiped;
}

// The key that Argon2id derives for the block, computed here on its own.
std::string derivedKeyOf(const std::string& sealed, const std::string& key) {
    unsigned char derived[32];
    const auto* header = reinterpret_cast<const unsigned char*>(sealed.data());
    const std::uint32_t ops = header[4] | header[5] << 8 | header[6] << 16 | header[7] << 24;
    const std::uint32_t kib = header[8] | header[9] << 8 | header[10] << 16 | header[11] << 24;
    EXPECT_EQ(crypto_pwhash(derived, sizeof derived, key.data(), key.size(), header + 12, ops,
                            std::size_t(kib) * 1024, crypto_pwhash_ALG_ARGON2ID13),
              0);
    return {reinterpret_cast<const char*>(derived), sizeof derived};
}

TEST(Wipe, TheDerivedKeyOfSealingAndOpening) {
    const std::string sealed = textblock::Seal("Text", "Wiesenweg", {1, 8});
    const std::string derived = derivedKeyOf(sealed, "Wiesenweg");
    EXPECT_EQ(wipedHolding(derived), 1u);  // the seal's
    EXPECT_EQ(textblock::Open(sealed, "Wiesenweg"), "Text");
    EXPECT_EQ(wipedHolding(derived), 2u);  // and the open's
}

TEST(Wipe, TheKeyFilesBufferAndTheKey) {
    const std::string path = std::string(TARNWORT_TEST_TMP) + "/wipe-key";
    std::ofstream(path) << "Geheimnis-4711\n";
    const std::size_t before = wipedHolding("Geheimnis-4711");
    {
        const tarnwort::cli::TSecret key = tarnwort::cli::ReadKeyFile(path);
        EXPECT_EQ(key.view(), "Geheimnis-4711");
        EXPECT_GT(wipedHolding("Geheimnis-4711"), before);  // the read buffer
    }
    EXPECT_GT(wipedHolding("Geheimnis-4711"), before + 1);  // and the key itself
    std::filesystem::remove(path);
}

// The key of a key file, a long one too (read and converted in steps), in both kinds of text,
// and its bytes as the commands take them.
TEST(Wipe, NoCopyOfAKeyIsLeftUnwiped) {
    const std::string path = std::string(TARNWORT_TEST_TMP) + "/wipe-long-key";
    const std::string secret = "Grüße-Geheimnis-4711";
    std::string longKey;
    while (longKey.size() < 200'000) {
        longKey += secret;
    }
    std::ofstream(path) << longKey << "\n";
    for (const bool binary : {false, true}) {
        tarnwort::cli::TCliOptions options;
        options.binary = binary;
        EXPECT_EQ(freedUnwiped("Geheimnis-4711",
                               [&] {
                                   const tarnwort::cli::TSecret read =
                                       tarnwort::cli::ReadKeyFile(path);
                                   const tarnwort::cli::TSecret key(
                                       tarnwort::cli::KeyBytes(options, read.view(), true));
                                   EXPECT_GT(key.view().size(), 100'000u);
                               }),
                  0u)
            << binary;
    }
    std::filesystem::remove(path);
}

// The window's commands take the key from its box: their copy goes wiped, in both directions.
TEST(Wipe, TheCommandsCopyOfTheKey) {
    const std::string key = "Kommando-Schluessel-0815";
    tarnwort::fakes::TFakeForm encrypting("Text", "", key);
    EXPECT_EQ(freedUnwiped(key, [&] { tarnwort::Button1Click(encrypting.controls()); }), 0u);
    tarnwort::fakes::TFakeForm decrypting("", cipher::Encrypt("Text", key), key);
    EXPECT_EQ(freedUnwiped(key, [&] { tarnwort::Button2Click(decrypting.controls()); }), 0u);
}

// tarnwort-cli opening a sealed block: the cipher text that it opens to is wiped when the
// output has been written, and no copy of it is left.
TEST(Wipe, TheOpenedBytesOfASealedBlock) {
    const std::string plain = "Ein Brief, versiegelt, mit genug Text für einen Vergleich.";
    const std::string key = "Siegel-Schluessel-42";
    tarnwort::cli::TCliOptions sealing;
    std::string block;
    tarnwort::cli::RunCli(sealing, tarnwort::cli::TInput(plain), key)
        ->write([&](std::string_view piece) { block.append(piece); });
    const std::string opened =
        cipher::Encrypt(tarnwort::utf8text::BytesFromUtf8(std::string_view(plain)), key);
    const std::size_t before = wipedHolding(opened.substr(0, 32));
    tarnwort::cli::TCliOptions opening;
    opening.encrypt = false;
    EXPECT_EQ(freedUnwiped(opened.substr(0, 32),
                           [&] {
                               std::string written;
                               tarnwort::cli::RunCli(opening, tarnwort::cli::TInput(block), key)
                                   ->write([&](std::string_view piece) { written.append(piece); });
                               EXPECT_EQ(written, plain);
                           }),
              0u);
    EXPECT_GT(wipedHolding(opened.substr(0, 32)), before);
}

// The prompt in a child with a pseudo-terminal as its controlling terminal; the child says by
// its exit status whether the buffer that held the typed key was wiped.
TEST(Wipe, ThePromptsBuffer) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ::grantpt(master);
    ::unlockpt(master);
    const std::string terminal = ::ptsname(master);
    // Held here too, so that the terminal stays up whatever the child does with its own.
    const int held = ::open(terminal.c_str(), O_RDWR | O_NOCTTY);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(master);  // else the child's read could never see the terminal go
        ::close(held);
        if (::setsid() < 0 || ::open(terminal.c_str(), O_RDWR) < 0) {
            ::_exit(2);
        }
        const std::optional<tarnwort::cli::TSecret> key = tarnwort::cli::PromptKey(false);
        const bool read = key && key->view() == "Tastatur-Schluessel";
        ::_exit(read && wipedHolding("Tastatur-Schluessel") > 0 ? 0 : 1);
    }
    std::string screen;
    for (int waited = 0; screen.find("Schlüssel: ") == std::string::npos && waited < 5000;) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) {
            waited += 50;
            continue;
        }
        char buffer[256];
        const ssize_t got = ::read(master, buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        screen.append(buffer, std::size_t(got));
    }
    EXPECT_NE(screen.find("Schlüssel: "), std::string::npos);
    EXPECT_EQ(::write(master, "Tastatur-Schluessel\n", 20), 20);
    int status = 0;
    for (int waited = 0; ::waitpid(pid, &status, WNOHANG) == 0; waited += 10) {
        if (waited > 10000) {
            ::kill(pid, SIGKILL);  // fails below rather than hangs
        }
        ::usleep(10000);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ::close(held);
    ::close(master);
}

}  // namespace
