// Files, streams and the terminal of tarnwort-cli.
#pragma once

#include "app/Refusals.h"
#include "secret/Secret.h"
#include "text/Reason.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace tarnwort::cli {

using secret::TSecret;

// The words for a failure of the C library: German for the common causes, and English.
TWords FileErrorReason(int error);

// An input as it was read: bytes of its own, or a regular file mapped as it stands, which is
// read where it is and never copied.
class TInput {
  public:
    TInput() = default;
    TInput(std::string bytes) : m_bytes(std::move(bytes)) {}  // NOLINT: bytes of its own
    // A mapping of size bytes, which this unmaps.
    static TInput Mapped(const char* data, std::size_t size);
    ~TInput();
    TInput(TInput&& other) noexcept;
    TInput& operator=(TInput&& other) noexcept;
    std::string_view view() const {
        return m_mapped ? std::string_view(m_mapped, m_size) : m_bytes;
    }
    bool mapped() const { return m_mapped != nullptr; }
    // The bytes as a string of their own: moved out, or copied from the file.
    std::string take() &&;

  private:
    void unmap();
    std::string m_bytes;
    const char* m_mapped = nullptr;
    std::size_t m_size = 0;
};

// An input: a regular file that is not empty is mapped, anything else read. All throw
// TCommandError naming the file; a regular file longer than maxBytes is refused before it is
// read. The file may be named by a plain argument at the given place, which is never repeated:
// it may be a key typed in the wrong place.
TInput MapFile(const std::string& path, std::uint64_t maxBytes);
TInput MapFile(const std::string& path, std::uint64_t maxBytes, int argument);
TInput MapStandardInput(std::uint64_t maxBytes);

// Hands out a whole output a piece at a time: write(put) calls put(std::string_view) for each
// piece in order. A put throws for a failed write.
using TPut = std::function<void(std::string_view)>;
using TWrite = std::function<void(const TPut& put)>;

void WriteStandardOutput(std::string_view data);
void WriteStandardOutput(const TWrite& write);

// Writes data to what path names. A regular file, or a new name, is replaced at once and only
// when everything has been written: the data go to an unnamed file in the same folder (or,
// where the file system has none, to a named temporary that a signal removes), which then
// takes the name. A symbolic link stays, and the file it points at is replaced. A device, FIFO
// or socket is written into. Nothing is left behind by a failure.
enum class TTemporary { Unnamed, Named };
void WriteOutput(const std::string& path, std::string_view data,
                 TTemporary temporary = TTemporary::Unnamed);
void WriteOutput(const std::string& path, const TWrite& write,
                 TTemporary temporary = TTemporary::Unnamed);

// The descriptor that a name of the standard streams or of /proc's and /dev's descriptor
// folders names (/dev/stdout, /dev/fd/3, /proc/self/fd/3): such an output is written into as
// the descriptor stands.
std::optional<int> DescriptorNamed(const std::string& path);

// A file as the kernel knows it, whatever its name: the text's input, told apart from the key's.
struct TFileId {
    dev_t device;
    ino_t inode;
};
// The file that the text comes from: the input file, else standard input; none where it cannot
// be told (its open then fails as it reads).
std::optional<TFileId> TextInputId(const std::optional<std::string>& in);

// A key is read up to this size, so that a file that does not end (/dev/zero) is refused as
// the key's fault at once.
inline constexpr std::uint64_t kMaxKeyBytes = std::uint64_t{1} << 20;

// The key file's bytes, less one trailing line end; an empty one is refused, and so is the
// text's own input (text). Messages name the file by its place among the arguments (where
// given), never by its name: that may be a key typed where the name goes.
TSecret ReadKeyFile(const std::string& path, int argument = 0,
                    std::uint64_t maxBytes = kMaxKeyBytes,
                    const std::optional<TFileId>& text = std::nullopt);
// The same from a descriptor that the caller opened (--key-fd). A descriptor that is the text's
// own input or a terminal is refused: the one would take the text as the key, the other would
// show the key as it is typed. textOnStandardInput says where the text comes from.
TSecret ReadKeyDescriptor(int fd, const std::optional<TFileId>& text, bool textOnStandardInput);

}  // namespace tarnwort::cli
