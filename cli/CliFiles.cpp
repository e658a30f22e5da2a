#include "cli/CliFiles.h"
#include "cli/CliFileSupport.h"

#include "app/Refusals.h"
#include "cli/CliFd.h"
#include "cli/CliSignals.h"
#include "secret/Secret.h"
#include "text/Checksum.h"
#include "text/CommandError.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace tarnwort::cli {

namespace {

using secret::AppendWiping;
using secret::Wipe;

// Asks the kernel to back the whole pages of a large buffer with huge pages where it can: the
// first touch of a fresh page costs a fault, and one for 2 MiB costs hardly more than one for
// 4 KiB.
void preferLargePages(char* data, std::size_t size) {
    constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
    const auto start = (reinterpret_cast<std::uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(kHuge - 1);
    if (end > start) {
        ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);  // a hint only
    }
}

// name is what the message calls the input, as the subject of a sentence.
[[noreturn]] void readError(const TWords& name, int error) {
    throw TCommandError(TReason::Unreadable, {name, FileErrorReason(error)});
}

// An input of a size not known before (a pipe, a terminal, a file that grew), read straight into
// pieces of memory mapped for it, which become the text at the end a piece at a time, each
// given back to the system once it is copied: the text's memory and one piece at most, where a
// string that doubled would need up to three times the text's. `data` holds what came before.
std::string readInPieces(int fd, const TWords& name, std::uint64_t maxBytes, std::string data) {
    struct TPiece {
        char* data;
        std::size_t size;
        std::size_t room;
    };
    std::vector<TPiece> pieces;
    const auto giveBack = [&pieces] {
        for (const TPiece& piece : pieces) {
            ::munmap(piece.data, piece.room);
        }
        pieces.clear();
    };
    std::uint64_t total = data.size();
    for (;;) {
        if (pieces.empty() || pieces.back().size == pieces.back().room) {
            // Pieces grow with the text, from 1 MiB to 32 MiB.
            const std::size_t room =
                std::clamp<std::size_t>(std::size_t(1) << std::bit_width(total / 4),
                                        std::size_t(1) << 20, std::size_t(32) << 20);
            void* memory =
                ::mmap(nullptr, room, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (memory == MAP_FAILED) {
                giveBack();
                throw std::bad_alloc();
            }
            pieces.push_back({static_cast<char*>(memory), 0, room});
        }
        TPiece& piece = pieces.back();
        const ssize_t got = ::read(fd, piece.data + piece.size, piece.room - piece.size);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            const int error = errno;
            giveBack();
            readError(name, error);
        }
        if (got == 0) {
            break;
        }
        piece.size += static_cast<std::size_t>(got);
        total += static_cast<std::uint64_t>(got);
        if (total > maxBytes) {
            giveBack();
            RefuseTooLong();
        }
    }
    const std::size_t before = data.size();
    const auto join = [&](char* to) {
        std::size_t at = before;
        for (const TPiece& piece : pieces) {
            std::memcpy(to + at, piece.data, piece.size);
            at += piece.size;
            ::munmap(piece.data, piece.room);
        }
        pieces.clear();
    };
    if (total == before) {
        giveBack();
        return data;
    }
    data.reserve(static_cast<std::size_t>(total));
    preferLargePages(data.data(), data.capacity());
#if defined(__cpp_lib_string_resize_and_overwrite)
    data.resize_and_overwrite(static_cast<std::size_t>(total),
                              [&join, total](char* to, std::size_t /*room*/) {
                                  join(to);
                                  return static_cast<std::size_t>(total);
                              });
#else
    data.resize(static_cast<std::size_t>(total));
    join(data.data());
#endif
    return data;
}

// A text past its limit is the text's fault; a key's, the key file's.
[[noreturn]] void refuseTooLarge(const TWords& name, std::uint64_t maxBytes, bool key) {
    if (!key) {
        RefuseTooLong();
    }
    throw TCommandError(TReason::KeyTooLarge, {name, std::to_string(maxBytes)});
}

}  // namespace

std::string ReadAll(int fd, const TWords& name, std::uint64_t maxBytes, bool secret) {
    std::string data;
    struct stat info {};
    std::size_t expected = 0;  // a regular file's size
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        if (static_cast<std::uint64_t>(info.st_size) > maxBytes) {
            refuseTooLarge(name, maxBytes, secret);
        }
        expected = static_cast<std::size_t>(info.st_size);
        data.reserve(expected + 1);  // no growth past the size
        preferLargePages(data.data(), data.capacity());
    }
    if (!secret && expected > 0) {
        // A regular file straight into its place, one copy less than through a buffer, and into
        // storage that is not filled with zeros first.
        int error = 0;
        const auto readInto = [fd, &error](char* to, std::size_t size) {
            std::size_t filled = 0;
            while (filled < size) {
                const ssize_t got = ::read(fd, to + filled, size - filled);
                if (got < 0 && errno == EINTR) {
                    continue;
                }
                if (got <= 0) {
                    error = got < 0 ? errno : 0;
                    break;
                }
                filled += static_cast<std::size_t>(got);
            }
            return filled;
        };
#if defined(__cpp_lib_string_resize_and_overwrite)
        // Told the room it has, which some libraries make larger than asked for, it reads no
        // more than the size.
        data.resize_and_overwrite(expected, [&readInto, expected](char* to, std::size_t /*room*/) {
            return readInto(to, expected);
        });
#else
        data.resize(expected);
        data.resize(readInto(data.data(), expected));
#endif
        if (error != 0) {
            readError(name, error);
        }
        if (data.size() < expected) {
            return data;  // it was cut short while it was read
        }
    }
    if (!secret) {
        return readInPieces(fd, name, maxBytes, std::move(data));
    }
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            const int error = errno;
            Wipe(data);
            secret::WipeBytes(buffer.data(), buffer.size());
            readError(name, error);
        }
        if (got == 0) {
            break;
        }
        AppendWiping(data, {buffer.data(), static_cast<std::size_t>(got)});
        if (data.size() > maxBytes) {
            Wipe(data);
            secret::WipeBytes(buffer.data(), buffer.size());
            refuseTooLarge(name, maxBytes, secret);
        }
    }
    secret::WipeBytes(buffer.data(), buffer.size());
    return data;
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t put = ::write(fd, data.data(), data.size());
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

namespace {

// The input file that path names, opened; a file named by a plain argument at the given place
// (argument > 0) is never named in a message, as it may be a key typed in the wrong place.
int openInput(const std::string& path, int argument) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && argument > 0) {
        throw TCommandError(TReason::InputArgumentUnopenable,
                            {std::to_string(argument), FileErrorReason(errno)});
    }
    if (fd < 0) {
        FileError(TReason::Unopenable, path, errno);
    }
    return fd;
}

// What the messages of reading call it, as the subject of a sentence.
TWords inputName(const std::string& path, int argument) {
    if (argument > 0) {
        return {"Die Eingabedatei (Argument " + std::to_string(argument) + ")",
                "The input file (argument " + std::to_string(argument) + ")"};
    }
    return {"Die Datei „" + path + "“", "The file “" + path + "”"};
}

// Whether a file system's files are safe to map with their pages read in at once: those that
// keep their data on this machine. On the others (FUSE, network file systems) a page that
// fails to come waits in the kernel, uninterruptibly, where a read returns its error.
bool mappable(int fd) {
    struct statfs system {};
    if (::fstatfs(fd, &system) != 0) {
        return false;
    }
    constexpr unsigned long kLocal[] = {
        0xEF53,      // ext2, ext3, ext4
        0x58465342,  // xfs
        0x9123683E,  // btrfs
        0x01021994,  // tmpfs
        0x858458F6,  // ramfs
        0xF2F52010,  // f2fs
        0x2FC12FC1,  // zfs
        0x794C7630,  // overlayfs
        0x73717368,  // squashfs
        0x52654973,  // reiserfs
        0x3153464A,  // jfs
        0x4D44,      // vfat
        0x2011BAB0,  // exfat
        0x7366746E,  // ntfs3
    };
    const auto type = static_cast<unsigned long>(system.f_type);
    return std::find(std::begin(kLocal), std::end(kLocal), type) != std::end(kLocal);
}

// A regular file that is not empty, read from its start, mapped, its pages read in at once, and
// left at its end as reading would leave it (for whoever shares the descriptor, as a shell does
// with standard input); anything else, and a file on a file system that is not safe to map,
// read.
TInput mapOrRead(int fd, const TWords& name, std::uint64_t maxBytes) {
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
        ::lseek(fd, 0, SEEK_CUR) == 0 && mappable(fd)) {
        if (static_cast<std::uint64_t>(info.st_size) > maxBytes) {
            RefuseTooLong();
        }
        const auto size = static_cast<std::size_t>(info.st_size);
        void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (data != MAP_FAILED) {
            ::lseek(fd, info.st_size, SEEK_SET);
            return TInput::Mapped(static_cast<const char*>(data), size);
        }
    }
    return ReadAll(fd, name, maxBytes, false);
}

}  // namespace

TInput TInput::Mapped(const char* data, std::size_t size) {
    TInput input;
    input.m_mapped = data;
    input.m_size = size;
    GuardMapping(data, size);
    return input;
}

TInput::~TInput() {
    unmap();
}

TInput::TInput(TInput&& other) noexcept
    : m_bytes(std::move(other.m_bytes)), m_mapped(other.m_mapped), m_size(other.m_size) {
    other.m_mapped = nullptr;
    other.m_size = 0;
}

TInput& TInput::operator=(TInput&& other) noexcept {
    if (this != &other) {
        unmap();
        m_bytes = std::move(other.m_bytes);
        m_mapped = other.m_mapped;
        m_size = other.m_size;
        other.m_mapped = nullptr;
        other.m_size = 0;
    }
    return *this;
}

std::string TInput::take() && {
    if (!m_mapped) {
        return std::move(m_bytes);
    }
    // The copy is read over again where the file stands, a stretch at a time: a change while
    // it was copied (by another program, in the file) shows as a stretch that differs.
    std::string bytes(view());
    constexpr std::size_t kStretch = 1 << 18;
    for (std::size_t at = 0; at < bytes.size(); at += kStretch) {
        const std::size_t count = std::min(kStretch, bytes.size() - at);
        if (checksum::Of({bytes.data() + at, count}) != checksum::Of({m_mapped + at, count})) {
            secret::Wipe(bytes);
            unmap();
            throw TCommandError(TReason::InputChanged);
        }
    }
    unmap();
    return bytes;
}

void TInput::unmap() {
    if (m_mapped) {
        ReleaseMapping();
        ::munmap(const_cast<char*>(m_mapped), m_size);
        m_mapped = nullptr;
        m_size = 0;
    }
}

TInput MapFile(const std::string& path, std::uint64_t maxBytes) {
    return MapFile(path, maxBytes, 0);
}

TInput MapFile(const std::string& path, std::uint64_t maxBytes, int argument) {
    const TFd fd(openInput(path, argument));
    return mapOrRead(fd.get(), inputName(path, argument), maxBytes);
}

TInput MapStandardInput(std::uint64_t maxBytes) {
    return mapOrRead(STDIN_FILENO, {"Die Standardeingabe", "The standard input"}, maxBytes);
}

void WriteStandardOutput(std::string_view data) {
    WriteStandardOutput([data](const TPut& put) { put(data); });
}

void WriteStandardOutput(const TWrite& write) {
    write([](std::string_view piece) {
        if (!WriteAll(STDOUT_FILENO, piece)) {
            throw TCommandError(TReason::StandardOutputUnwritable, {FileErrorReason(errno)});
        }
    });
}

}  // namespace tarnwort::cli
