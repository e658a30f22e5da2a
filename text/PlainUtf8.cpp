// 8-bit text to UTF-8: the command line's plain text as it is written, whole or a piece at a
// time, and the cipher text as the window shows it.
#include "text/Utf8Text.h"

#include "text/Cp1252.h"
#include "text/ShownText.h"
#include "text/Utf8.h"
#include "text/detail/ByteWords.h"
#include "text/detail/Utf8X86.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace tarnwort::utf8text {

namespace {

using words::copyUnmarked;
using words::marksBelow;
using words::marksOf;
using words::marksOfUpperHalf;

// A byte's UTF-8 in the plain text as it is written: for a terminal, controls but TAB and LF as
// their control pictures, and the five bytes without a Windows-1252 character, which stand for
// C1 controls that a terminal obeys, as U+FFFD. A CR is handled before this (CR LF is LF).
struct TUtf8Of {
    std::uint8_t length;
    char bytes[3];
};
using TUtf8Table = std::array<TUtf8Of, 256>;

TUtf8Table makeUtf8Table(bool forTerminal) {
    TUtf8Table table{};
    for (int b = 0; b < 256; ++b) {
        std::string s;
        const bool printable = (b >= 0x20 && b != 0x7F) || b == '\t' || b == '\n';
        if (b < 0x80) {
            s = forTerminal && !printable ? shown::charOfByte(static_cast<std::uint8_t>(b))
                                          : std::string(1, static_cast<char>(b));
        } else {
            const char16_t c = cp1252::decodeByte(static_cast<std::uint8_t>(b));
            utf8::append(s, forTerminal && c < 0xA0 ? 0xFFFD : c);
        }
        table[b].length = static_cast<std::uint8_t>(s.size());
        std::memcpy(table[b].bytes, s.data(), s.size());
    }
    return table;
}

const TUtf8Table& utf8Table(bool forTerminal) {
    static const TUtf8Table forFile = makeUtf8Table(false);
    static const TUtf8Table forScreen = makeUtf8Table(true);
    return forTerminal ? forScreen : forFile;
}

// Writes a byte's UTF-8 at to; gives its length.
std::size_t putUtf8Of(unsigned char b, bool forTerminal, char* to) {
    const TUtf8Of& of = utf8Table(forTerminal)[b];
    std::memcpy(to, of.bytes, of.length);
    return of.length;
}

// Bytes taken at a time by a writer of plain UTF-8.
constexpr std::size_t kInputStep = 1 << 14;

// Writes the UTF-8 of bytes (CR LF as LF) at to, room for three bytes each; gives the length.
// Eight bytes at once where they need no change.
// In the lanes where they are asked for, as far as they go each time, and what they leave here.
std::size_t plainUtf8To(char* to, std::string_view bytes, bool forTerminal, bool lanes) {
    const TUtf8Table& table = utf8Table(forTerminal);
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    char* const start = to;
    for (std::size_t i = 0; i < n;) {
        if (lanes && i + 16 <= n) {
            const x86::TPlainRun run = x86::PlainUtf8Avx2(to, s + i, n - i);
            to += run.written;
            i += run.read;
            if (i == n) {
                break;
            }
        }
        // Up to the next byte of the upper half or CR, and for a terminal the next control (TAB
        // and LF included: they are let through below), eight bytes at a time.
        if (i + 8 <= n) {
            const std::size_t plain = copyUnmarked(to, s + i, [forTerminal](std::uint64_t word) {
                return marksOfUpperHalf(word) |
                       (forTerminal ? marksBelow(word, 0x20) | marksOf(word, 0x7F)
                                    : marksOf(word, '\r'));
            });
            to += plain;
            i += plain;
            if (plain == 8) {
                continue;
            }
        }
        const unsigned char b = s[i++];
        if (b == '\r' && i < n && s[i] == '\n') {
            *to++ = '\n';
            ++i;
            continue;
        }
        const TUtf8Of& of = table[b];
        std::memcpy(to, of.bytes, 3);
        to += of.length;
    }
    return static_cast<std::size_t>(to - start);
}

// The writer's lanes are AVX2's, which TPath::Avx512 takes as well.
bool lanesFor(TPath path, bool forTerminal) {
    return (path == TPath::Avx2 || path == TPath::Avx512) && !forTerminal && x86::HasAvx2();
}

}  // namespace

std::string PlainUtf8By(TPath path, std::string_view bytes, bool forTerminal) {
    std::string out;
    out.reserve(bytes.size());
    TPlainUtf8Writer writer(path, forTerminal,
                            [&out](std::string_view piece) { out.append(piece); });
    writer.add(bytes);
    writer.finish();
    return out;
}

std::string PlainUtf8(std::string_view bytes, bool forTerminal) {
    return PlainUtf8By(TPath::Avx2, bytes, forTerminal);
}

// The room holds a piece and one more step's UTF-8 (three bytes for each byte) and a CR's: the
// writer hands the piece on before it could hold less.
TPlainUtf8Writer::TPlainUtf8Writer(bool forTerminal, TPut put)
    : TPlainUtf8Writer(TPath::Avx2, forTerminal, std::move(put)) {}

// The room past the step's UTF-8 holds what the lanes write beyond it.
TPlainUtf8Writer::TPlainUtf8Writer(TPath path, bool forTerminal, TPut put)
    : m_forTerminal(forTerminal),
      m_lanes(lanesFor(path, forTerminal)),
      m_put(std::move(put)),
      m_out(kPieceSize + 3 * kInputStep + 48, '\0') {}

// Hands the UTF-8 on once there are at least `least` bytes of it.
void TPlainUtf8Writer::hand(std::size_t least) {
    if (m_used >= least && m_used > 0) {
        m_put({m_out.data(), m_used});
        m_used = 0;
    }
}

void TPlainUtf8Writer::add(std::string_view bytes) {
    if (bytes.empty()) {
        return;
    }
    if (m_pendingCr) {
        m_pendingCr = false;
        if (bytes.front() == '\n') {
            m_out[m_used++] = '\n';
            bytes.remove_prefix(1);
        } else {
            m_used += putUtf8Of('\r', m_forTerminal, m_out.data() + m_used);
        }
    }
    // A CR at the end waits: the next piece may start with its LF.
    if (!bytes.empty() && bytes.back() == '\r') {
        m_pendingCr = true;
        bytes.remove_suffix(1);
    }
    while (!bytes.empty()) {
        const std::string_view step = bytes.substr(0, kInputStep);
        bytes.remove_prefix(step.size());
        // A CR LF across two steps: the step ends before the CR and the next begins with it.
        const std::size_t taken =
            !bytes.empty() && step.back() == '\r' ? step.size() - 1 : step.size();
        m_used += plainUtf8To(m_out.data() + m_used, step.substr(0, taken), m_forTerminal, m_lanes);
        if (taken < step.size()) {
            bytes = std::string_view(step.data() + taken, bytes.size() + 1);
        }
        hand(kPieceSize);
    }
}

void TPlainUtf8Writer::finish() {
    if (m_pendingCr) {
        m_pendingCr = false;
        m_used += putUtf8Of('\r', m_forTerminal, m_out.data() + m_used);
    }
    hand(0);
}

std::string ShownUtf8(std::string_view bytes) {
    return shown::fromBytesUtf8(bytes);
}

}  // namespace tarnwort::utf8text
