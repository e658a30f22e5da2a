// 8-bit text from and to UTF-8 directly, in one pass with runs of ASCII copied at once: the
// command line's text mode (UTF-8 with LF outside, 8-bit text with CR LF inside) and the field
// rule's UTF-8 form. Reading follows the window's field rule, so that the same text gives the
// same cipher text in both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwort::utf8text {

// A UTF-8 byte-order mark at the start is skipped. Throws TCommandError for malformed UTF-8 or a
// character without a Windows-1252 byte, naming where it stands.
std::string BytesFromUtf8(std::string_view utf8);
// The same for a text that is no longer needed: the bytes take its own storage where they fit
// behind what is still to be read, so that a large text is not held twice.
std::string BytesFromUtf8(std::string&& utf8);
// The ways of reading: the common characters of German text (ASCII, Latin-1, the punctuation
// of Windows-1252) in AVX2 or AVX-512 lanes where the processor has them, or in WebAssembly's
// SIMD lanes in the page's engine for browsers that have them, or a character at a time, ASCII
// 16 or 8 bytes at a time, anywhere. BytesFromUtf8 takes the fastest; all give the same bytes
// and the same refusals.
enum class TPath { Portable, Avx2, Avx512, Simd128 };
bool Available(TPath path);
std::string BytesFromUtf8By(TPath path, std::string_view utf8);
std::string BytesFromUtf8By(TPath path, std::string&& utf8);
// The 8-bit text of a UTF-8 text that stays where it is (a mapped file, which another program
// may change meanwhile), never held whole: read once to check and measure it, and then any
// stretch of it as often as asked, a piece at a time. Each reading takes the text a stretch at
// a time into memory of its own and reads it there, and every later reading of a stretch must
// find what the first found (by a 64-bit checksum): what comes out is exactly the text that
// was checked, or the reading is refused as changed.
class TUtf8Bytes {
  public:
    // Refuses as BytesFromUtf8 does. The text must outlive this.
    explicit TUtf8Bytes(std::string_view utf8);
    // The same by one way of reading.
    TUtf8Bytes(TPath path, std::string_view utf8);
    std::size_t size() const { return m_size; }
    // Whether a byte 0 or 255 is among them, the only ones that encryption may lose.
    bool holdsZeroOr255() const { return m_zeroOr255; }
    // Hands the bytes first..first + count - 1 to take in order, in pieces of up to 32 KiB.
    // Throws TCommandError where the text no longer gives them (it was changed).
    using TTake = std::function<void(std::string_view)>;
    void read(std::size_t first, std::size_t count, const TTake& take) const;

    // A stretch of the UTF-8 that the text is read in, ending where no character and no CR LF
    // is cut, and what its first reading found.
    struct TStretch {
        std::size_t utf8;   // where it begins
        std::size_t bytes;  // the bytes before it
        std::uint64_t checksum;
        bool inLanes;  // only characters that the vector lanes take
    };

  private:
    TPath m_path;
    std::string_view m_utf8;  // without a byte-order mark
    std::size_t m_size = 0;
    bool m_zeroOr255 = false;
    std::vector<TStretch> m_stretches;  // in order, and one past the last for its end
};
// The same for a key; the messages name nothing of the key.
std::string KeyBytesFromUtf8(std::string_view utf8, bool fromFile);
// A key character without a Windows-1252 byte; the message names nothing of the key.
[[noreturn]] void RefuseKeyCharacter();

// A plain text as it was read: CR LF as LF, every other byte as its Windows-1252 character.
// For a terminal, control characters but TAB and LF are shown as their control pictures, so
// that a text cannot drive the terminal.
std::string PlainUtf8(std::string_view bytes, bool forTerminal);

// The same by one way of writing: a byte at a time, eight at a time where they need no change,
// anywhere; or in AVX2 lanes, 16 bytes at a time, where the processor has them (for a file: a
// terminal's text is written the portable way; TPath::Avx512 writes as TPath::Avx2, and
// TPath::Simd128 as the portable way). PlainUtf8 takes the faster.
std::string PlainUtf8By(TPath path, std::string_view bytes, bool forTerminal);

// The same, written as the bytes come, in pieces of any size: the UTF-8 goes to
// put(std::string_view) in pieces of about kPieceSize. A CR at the end of one piece waits for
// the next, which may begin with its LF; finish() writes what still waits.
class TPlainUtf8Writer {
  public:
    using TPut = std::function<void(std::string_view)>;
    static constexpr std::size_t kPieceSize = 1 << 17;

    TPlainUtf8Writer(bool forTerminal, TPut put);
    TPlainUtf8Writer(TPath path, bool forTerminal, TPut put);
    void add(std::string_view bytes);
    void finish();

  private:
    bool m_forTerminal;
    bool m_lanes;
    TPut m_put;
    void hand(std::size_t least);

    std::string m_out;       // room, sized once, for the UTF-8 not yet handed on
    std::size_t m_used = 0;  // its part that holds it
    bool m_pendingCr = false;
};
// A cipher text as the window shows it.
std::string ShownUtf8(std::string_view bytes);

}  // namespace tarnwort::utf8text
