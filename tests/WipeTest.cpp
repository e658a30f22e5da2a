// The secrets that the code promises to wipe are zero after use: the sealed block's derived key,
// the key file's read buffer and the key, and the prompt's buffer.
#include "WipeWatch.h"
#include "cli/CliFiles.h"
#include "cli/CliPrompt.h"
#include "textblock/SealedBlock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sodium.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>

namespace {

using wipewatch::wipedHolding;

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
