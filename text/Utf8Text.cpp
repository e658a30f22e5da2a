#include "text/Utf8Text.h"

#include "text/ByteWords.h"
#include "text/CommandError.h"
#include "text/Cp1252.h"
#include "text/Refusals.h"
#include "text/ShownText.h"
#include "text/Utf8.h"
#include "text/Utf8X86.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tarnwort::utf8text {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

struct TFailure {
    bool malformed;       // else a character without a byte
    std::size_t offset;   // of the character's first byte
    shown::TPlace place;  // its line and column (both from 1, columns in characters)
};

using words::copyUnmarked;
using words::marksOf;
using words::marksOfUpperHalf;

// The number of LF, counted in 8-bit lanes that the compiler widens to the machine's vectors.
std::size_t lineFeedsIn(std::string_view text) {
    constexpr std::size_t kLanes = 32;
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t count = 0;
    std::size_t i = 0;
    while (i + kLanes <= n) {
        std::array<std::uint8_t, kLanes> lanes{};
        // At most 255 rounds, so that no lane overflows.
        const std::size_t rounds = std::min<std::size_t>(255, (n - i) / kLanes);
        for (std::size_t r = 0; r < rounds; ++r, i += kLanes) {
            for (std::size_t k = 0; k < kLanes; ++k) {
                lanes[k] = static_cast<std::uint8_t>(lanes[k] + (s[i + k] == '\n' ? 1 : 0));
            }
        }
        for (const std::uint8_t lane : lanes) {
            count += lane;
        }
    }
    for (; i < n; ++i) {
        count += s[i] == '\n' ? 1 : 0;
    }
    return count;
}

// Hands the 8-bit text of utf8 by the field rule to the sink: LF (and U+2028, U+2029) as CR LF,
// CR LF and a lone CR as themselves, control pictures as their byte, raw controls as themselves,
// every other character as its Windows-1252 byte. In one pass, runs of ASCII copied at once;
// the line breaks are counted on the way, for the place of a failure.
template <class Sink>
std::optional<TFailure> convertBytes(std::string_view utf8, Sink& sink, TPath path) {
    const bool lanes = path == TPath::Avx2 && x86::HasAvx2();
    // Written through a pointer into a piece that stays in the cache, handed on when full.
    constexpr std::size_t kPiece = 1 << 15;
    // Room past a piece's end: 16 bytes for a step of ASCII, 128 for the lanes' last groups.
    constexpr std::size_t kRoom = 128;
    char piece[kPiece + kRoom];
    char* to = piece;
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t n = utf8.size();
    std::size_t i = 0;
    std::size_t handedOn = 0;
    std::size_t breaks = 0;
    std::size_t lastBreakEnd = 0;  // where the line after the last break starts
    std::size_t lanesFrom = 2;     // the lanes look at the two bytes before where they start
    const auto flush = [&] {
        const auto count = static_cast<std::size_t>(to - piece);
        sink.put(piece, count, utf8.data() + i);
        handedOn += count;
        to = piece;
    };
    const auto lineBreak = [&] {
        ++breaks;
        lastBreakEnd = handedOn + static_cast<std::size_t>(to - piece);
    };
    const auto failure = [&](bool malformed, std::size_t at) {
        const std::size_t column = handedOn + static_cast<std::size_t>(to - piece) - lastBreakEnd;
        i = at;
        flush();
        return TFailure{malformed, at, {breaks + 1, column + 1}};
    };
    while (i < n) {
        if (to >= piece + kPiece) {
            flush();
        }
        if (lanes && i >= lanesFrom && i + 32 <= n) {
            // The common characters in vector lanes, as far as they go.
            const x86::TTaken run = x86::RunAvx2(
                to, static_cast<std::size_t>(piece + kPiece + kRoom - to), s + i, n - i);
            if (run.lineFeeds > 0) {
                breaks += run.lineFeeds;
                lastBreakEnd = handedOn + static_cast<std::size_t>(to - piece) + run.lineEnd;
            }
            i += run.read;
            to += run.written;
            // The character that stopped them is read below, and then they go on.
            lanesFrom = run.stopped ? i + 1 : 0;
            if (!run.stopped) {
                continue;
            }
        } else
        // ASCII up to the next LF or other character, sixteen or eight bytes at a time.
#if defined(__SSE2__)
            if (i + 16 <= n) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to), bytes);
            const auto marks =
                static_cast<unsigned>(_mm_movemask_epi8(bytes) | _mm_movemask_epi8(_mm_cmpeq_epi8(
                                                                     bytes, _mm_set1_epi8('\n'))));
            const std::size_t plain =
                marks == 0 ? 16 : static_cast<std::size_t>(std::countr_zero(marks));
            to += plain;
            i += plain;
            if (plain == 16) {
                continue;
            }
        } else
#endif
            if (i + 8 <= n) {
            const std::size_t plain = copyUnmarked(to, s + i, [](std::uint64_t word) {
                return marksOfUpperHalf(word) | marksOf(word, '\n');
            });
            to += plain;
            i += plain;
            if (plain == 8) {
                continue;
            }
        }
        const unsigned char lead = s[i];
        if (lead < 0x80) {
            if (lead == '\n' && (i == 0 || s[i - 1] != '\r')) {
                *to++ = '\r';
            }
            *to++ = static_cast<char>(lead);
            ++i;
            if (lead == '\n') {
                lineBreak();
            }
            continue;
        }
        // Latin-1's upper half (umlauts, ß) is the same in Windows-1252: two bytes to one.
        if ((lead == 0xC2 || lead == 0xC3) && i + 1 < n && (s[i + 1] & 0xC0) == 0x80) {
            const unsigned c = ((lead & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu);
            if (c >= 0xA0) {
                *to++ = static_cast<char>(c);
                i += 2;
                continue;
            }
        }
        const std::size_t start = i;
        char32_t c = 0;
        // The punctuation of German text („“ – … €) takes three bytes: read here, not by the
        // general decoder.
        if ((lead & 0xF0) == 0xE0 && i + 2 < n && (s[i + 1] & 0xC0) == 0x80 &&
            (s[i + 2] & 0xC0) == 0x80) {
            c = ((lead & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu);
        }
        if (c >= 0x800 && (c < 0xD800 || c > 0xDFFF)) {
            i += 3;
        } else {
            c = utf8::decodeAt(utf8, i);
            if (c == utf8::kMalformed) {
                return failure(true, start);
            }
        }
        if (c == 0x2028 || c == 0x2029) {
            *to++ = '\r';
            *to++ = '\n';
            lineBreak();
        } else if (c >= 0x2400 && c < 0x2420) {
            *to++ = static_cast<char>(c - 0x2400);
        } else if (c == 0x2421) {
            *to++ = '\x7F';
        } else if (const auto b =
                       c < 0x10000 ? cp1252::encodeChar(static_cast<char16_t>(c)) : std::nullopt) {
            *to++ = static_cast<char>(*b);
        } else {
            return failure(false, start);
        }
    }
    flush();
    return std::nullopt;
}

// Appends to a string.
struct TAppendTo {
    std::string& out;
    void put(const char* piece, std::size_t count, const char* /*readTo*/) {
        out.append(piece, count);
    }
};

// Writes the bytes over the UTF-8 that they come from, behind what is still to be read; from
// the first piece that would reach past that (a text of many LF grows), everything goes to a
// string of its own.
class TInPlace {
  public:
    explicit TInPlace(std::string& text) : m_text(text) {}
    void put(const char* piece, std::size_t count, const char* readTo) {
        if (!m_spilled) {
            // Strictly behind: the byte before the next one read is still looked at (CR LF).
            if (m_text.data() + m_written + count < readTo) {
                std::memcpy(m_text.data() + m_written, piece, count);
                m_written += count;
                return;
            }
            m_spilled = true;
            const std::string_view rest(
                readTo, static_cast<std::size_t>(m_text.data() + m_text.size() - readTo));
            m_spill.reserve(m_written + count + rest.size() + lineFeedsIn(rest));
            m_spill.assign(m_text.data(), m_written);
        }
        m_spill.append(piece, count);
    }
    std::string result() {
        if (m_spilled) {
            return std::move(m_spill);
        }
        m_text.resize(m_written);
        return std::move(m_text);
    }

  private:
    std::string& m_text;
    std::size_t m_written = 0;
    bool m_spilled = false;
    std::string m_spill;
};

TPath fastestPath() {
    return x86::HasAvx2() ? TPath::Avx2 : TPath::Portable;
}

std::string_view withoutByteOrderMark(std::string_view utf8) {
    return utf8.starts_with(kByteOrderMark) ? utf8.substr(kByteOrderMark.size()) : utf8;
}

[[noreturn]] void refuse(const TFailure& failure, std::string_view utf8, std::size_t skipped) {
    if (failure.malformed) {
        throw TCommandError("Die Eingabe ist kein gültiges UTF-8 (Byte " +
                            std::to_string(skipped + failure.offset + 1) + ").");
    }
    std::size_t end = failure.offset;
    utf8::decodeAt(utf8, end);
    throw TCommandError(
        "Das Zeichen „" + std::string(utf8.substr(failure.offset, end - failure.offset)) +
        "“ in Zeile " + std::to_string(failure.place.line) + ", Spalte " +
        std::to_string(failure.place.column) + " gibt es im Zeichensatz Windows-1252 nicht.");
}

}  // namespace

std::string BytesFromUtf8(std::string_view utf8) {
    return BytesFromUtf8By(fastestPath(), utf8);
}

bool Available(TPath path) {
    return path == TPath::Portable || x86::HasAvx2();
}

std::string BytesFromUtf8By(TPath path, std::string_view utf8) {
    const std::string_view text = withoutByteOrderMark(utf8);
    // At most one byte for each byte of UTF-8, and one more for each LF: no growth, so no
    // second copy of a large text.
    std::string bytes;
    bytes.reserve(text.size() + lineFeedsIn(text));
    TAppendTo sink{bytes};
    if (const std::optional<TFailure> failure = convertBytes(text, sink, path)) {
        refuse(*failure, text, utf8.size() - text.size());
    }
    return bytes;
}

std::string BytesFromUtf8(std::string&& utf8) {
    const std::string_view text = withoutByteOrderMark(utf8);
    TInPlace sink(utf8);
    // What a failure names is still there: the bytes are written behind what is read.
    if (const std::optional<TFailure> failure = convertBytes(text, sink, fastestPath())) {
        refuse(*failure, text, utf8.size() - text.size());
    }
    return sink.result();
}

std::string KeyBytesFromUtf8(std::string_view utf8, bool fromFile) {
    utf8 = withoutByteOrderMark(utf8);
    std::string bytes;
    bytes.reserve(utf8.size() + utf8.size() / 32 + 16);  // no growth: no copy of the key left
    TAppendTo sink{bytes};
    const std::optional<TFailure> failure = convertBytes(utf8, sink, fastestPath());
    if (failure && failure->malformed) {
        throw TCommandError(fromFile ? "Die Schlüsseldatei ist kein gültiges UTF-8."
                                     : "Der Schlüssel ist kein gültiges UTF-8.");
    }
    if (failure) {
        RefuseKeyCharacter();
    }
    return bytes;
}

}  // namespace tarnwort::utf8text
