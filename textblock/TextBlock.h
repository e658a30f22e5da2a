// The text block: bytes in Base64 between a BEGIN and an END line, with a CRC-24, so that a
// cipher text survives mail and chat. The simple block carries the cipher bytes as they are;
// the sealed block carries them sealed (SealedBlock.h). The cipher format is unchanged.
#pragma once

#include "text/CommandError.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace textblock {

inline constexpr std::string_view kBeginLine = "-----BEGIN TARNWORT-----";
inline constexpr std::string_view kEndLine = "-----END TARNWORT-----";
inline constexpr std::string_view kSealedBeginLine = "-----BEGIN TARNWORT VERSIEGELT-----";
inline constexpr std::string_view kSealedEndLine = "-----END TARNWORT VERSIEGELT-----";

// A damaged block, a refusal like any other.
class TBlockError : public tarnwort::TCommandError {
  public:
    explicit TBlockError(tarnwort::TReason reason, std::vector<tarnwort::TWords> args = {})
        : tarnwort::TCommandError(reason, std::move(args)) {}
};

// The CRC-24 of OpenPGP's armor (RFC 4880, 6.1).
std::uint32_t Crc24(std::string_view bytes);

// The simple block of the bytes, lines of 64 characters, each line ending in lineEnd.
std::string Write(std::string_view bytes, std::string_view lineEnd = "\n");

enum class TKind { Simple, Sealed };
struct TBlock {
    TKind kind;
    std::string bytes;      // a simple block's cipher bytes, or a sealed block's sealed bytes
    std::size_t count = 1;  // the blocks in the text, this one and those after it
};

// The first block of either kind in text (mail or chat around it may stand before and after);
// nullopt when the text holds no BEGIN line. The blocks after it are only counted. Tolerates CR LF
// or LF, blanks at either end of a line, re-wrapped lines, empty lines and quoting ("> ",
// repeated). Throws TBlockError for a damaged block. Takes time in proportion to the text, whatever
// it holds.
std::optional<TBlock> Find(std::string_view text);
// The same for a text that is no longer needed: the block's bytes take the text's own storage,
// so that a large block is never held twice.
std::optional<TBlock> Take(std::string&& text);
// The bytes that the first block carries.
std::optional<std::string> Read(std::string_view text);

// The first block of a text that stays where it stands (a file mapped as it is) and is too large
// to copy: found and checked as Find does, but its bytes are not held. read() decodes them
// again from the text as they are asked for, a stretch at a time; a stretch that no longer
// reads as it did (another program changed the file) is refused.
class TStandingBlock {
  public:
    // nullopt when the text holds no BEGIN line; throws TBlockError as Find does. The text must
    // outlive this.
    static std::optional<TStandingBlock> Find(std::string_view text);
    TKind kind() const { return m_kind; }
    std::size_t count() const { return m_count; }  // as TBlock's
    std::size_t size() const { return m_body + m_tail.size(); }
    // Hands the bytes first..first + count - 1 to take in order, in pieces of up to 64 KiB.
    // Throws TCommandError where the text no longer gives them.
    using TTake = std::function<void(std::string_view)>;
    void read(std::size_t first, std::size_t count, const TTake& take) const;

    // A line start of the armor, where a stretch of the text begins, and what its first reading
    // found there.
    struct TStretch {
        std::size_t text;   // where it begins
        std::size_t bytes;  // the bytes decoded before it
        std::uint64_t checksum;
        char pending[4];  // the characters before it that wait for the rest of their quad
        std::size_t pendingSize;
    };

  private:
    explicit TStandingBlock(std::string_view text) : m_text(text) {}
    std::string_view m_text;
    TKind m_kind = TKind::Simple;
    std::size_t m_count = 1;
    std::size_t m_body = 0;             // the bytes of the quads before the padding
    std::string m_tail;                 // the last bytes, from the quad that holds "="
    std::vector<TStretch> m_stretches;  // in order, and one past the last for its end
};

// The block of the given kind's lines around the bytes (for the sealed block, SealedBlock.h).
std::string WriteArmor(std::string_view bytes, TKind kind, std::string_view lineEnd);

// The same block written as its bytes come, in pieces of any size: its characters go to
// put(std::string_view) in pieces of about kPieceSize, so that a large block is never held
// whole. finish() writes the last line, the checksum and the END line.
class TArmorWriter {
  public:
    using TPut = std::function<void(std::string_view)>;
    static constexpr std::size_t kPieceSize = 1 << 17;
    static constexpr std::size_t kBytesPerLine = 48;  // 64 characters

    TArmorWriter(TKind kind, std::string_view lineEnd, TPut put);
    void add(std::string_view bytes);
    void finish();

  private:
    void line(const char* bytes, std::size_t count);
    void append(std::string_view text);
    void appendBase64(std::string_view bytes);

    TKind m_kind;
    std::string m_lineEnd;
    TPut m_put;
    std::string m_out;       // room, sized once, for the characters not yet handed on
    std::size_t m_used = 0;  // its part that holds them
    std::uint32_t m_crc;
    char m_partial[kBytesPerLine];  // the bytes of a line begun in an earlier piece
    std::size_t m_partialSize = 0;
};

}  // namespace textblock
