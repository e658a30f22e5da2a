#include "text/Utf8Text.h"

#include "text/ByteWords.h"
#include "text/Checksum.h"
#include "text/CommandError.h"
#include "text/Cp1252.h"
#include "text/HandOn.h"
#include "text/ShownText.h"
#include "text/Utf8.h"
#include "text/Utf8Wasm.h"
#include "text/Utf8X86.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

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

// A way of the vector lanes: its two runs, and the bytes of its groups.
struct TLanesWay {
    lanes::TTaken (*run)(char* to, std::size_t room, const unsigned char* from, std::size_t n);
    lanes::TTaken (*measure)(const unsigned char* from, std::size_t n);
    std::size_t group;
};

// The lanes of a way, where the machine has them.
std::optional<TLanesWay> lanesOf(TPath path) {
    switch (path) {
        case TPath::Avx2:
            if (x86::HasAvx2()) {
                return TLanesWay{x86::RunAvx2, x86::MeasureAvx2, 32};
            }
            break;
        case TPath::Avx512:
            if (x86::HasAvx512()) {
                return TLanesWay{x86::RunAvx512, x86::MeasureAvx512, 64};
            }
            break;
        case TPath::Simd128:
#if defined(__EMSCRIPTEN__)
            if (wasm::HasSimd128()) {
                return TLanesWay{wasm::RunSimd128, wasm::MeasureSimd128, 16};
            }
#endif
            break;
        case TPath::Portable:
            break;
    }
    return std::nullopt;
}

// Hands the 8-bit text of utf8 by the field rule to the sink: LF (and U+2028, U+2029) as CR LF,
// CR LF and a lone CR as themselves, control pictures as their byte, raw controls as themselves,
// every other character as its Windows-1252 byte. In one pass, runs of ASCII copied at once;
// the line breaks are counted on the way, for the place of a failure (counted from `from`, where
// reading starts: a character's first byte, or the end).
template <class Sink>
std::optional<TFailure> convertBytes(std::string_view utf8, std::size_t from, Sink& sink,
                                     TPath path) {
    const std::optional<TLanesWay> way = lanesOf(path);
    // Written through a pointer into a piece that stays in the cache, handed on when full.
    constexpr std::size_t kPiece = 1 << 15;
    // A run of the lanes shorter than this hands the next stretch of the text to the reader.
    constexpr std::size_t kShortRun = 64;
    constexpr std::size_t kReaderStretch = 256;
    constexpr std::size_t kLongestReaderStretch = 1 << 16;
    std::size_t readerStretch = kReaderStretch;
    // Room past a piece's end: 16 bytes for a step of ASCII, 128 for the lanes' last groups.
    constexpr std::size_t kRoom = 128;
    char piece[kPiece + kRoom];
    char* to = piece;
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t n = utf8.size();
    std::size_t i = from;
    std::size_t handedOn = 0;
    // A sink that only measures has the lanes count their bytes instead of writing them.
    constexpr bool kMeasuring = requires {
        Sink::kMeasures;
    };
    std::size_t counted = 0;  // bytes that the lanes counted, not wrote, since the last flush
    std::size_t breaks = 0;
    std::size_t lastBreakEnd = 0;  // where the line after the last break starts
    // The lanes look at the two bytes before where they start.
    std::size_t lanesFrom = std::max<std::size_t>(2, from);
    const auto pending = [&] { return counted + static_cast<std::size_t>(to - piece); };
    const auto flush = [&] {
        const auto count = static_cast<std::size_t>(to - piece);
        sink.put(piece, count, utf8.data() + i);
        handedOn += counted + count;
        counted = 0;
        to = piece;
    };
    const auto lineBreak = [&] {
        ++breaks;
        lastBreakEnd = handedOn + pending();
    };
    const auto failure = [&](bool malformed, std::size_t at) {
        const std::size_t column = handedOn + pending() - lastBreakEnd;
        i = at;
        flush();
        return TFailure{malformed, at, {breaks + 1, column + 1}};
    };
    while (i < n) {
        if (pending() >= kPiece) {
            flush();
        }
        if (way && i >= lanesFrom && i + way->group <= n) {
            // The common characters in vector lanes, as far as they go (when measuring, a
            // piece's worth at a time).
            lanes::TTaken run{};
            if constexpr (kMeasuring) {
                run = way->measure(s + i, std::min(n - i, kPiece));
                sink.measured(run.written, run.zeroOr255);
            } else {
                const auto room = static_cast<std::size_t>(piece + kPiece + kRoom - to);
                run = way->run(to, room, s + i, n - i);
            }
            if (run.lineFeeds > 0) {
                breaks += run.lineFeeds;
                lastBreakEnd = handedOn + pending() + run.lineEnd;
            }
            i += run.read;
            if constexpr (kMeasuring) {
                counted += run.written;
            } else {
                to += run.written;
            }
            // The character that stopped them is read below, and then they go on; where they
            // stopped soon, the text holds many characters that they leave, and the reader
            // below takes a stretch of it first.
            // Each short run in a row doubles that stretch, so that a text full of them is read
            // by the reader nearly alone, as fast as it reads.
            const bool shortRun = run.stopped && run.read < kShortRun;
            lanesFrom = !run.stopped ? 0 : shortRun ? i + readerStretch : i + 1;
            readerStretch =
                shortRun ? std::min(2 * readerStretch, kLongestReaderStretch) : kReaderStretch;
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
            // Behind the two bytes before the next one read, which are still looked at: the
            // one before for CR LF, both for the lanes, which see there where a character
            // began.
            if (m_text.data() + m_written + count + 2 <= readTo) {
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

// Counts the bytes and looks for a 0 or a 255: in the lanes as they count, in a piece while it
// is in the cache.
struct TMeasure {
    static constexpr bool kMeasures = true;
    std::size_t size = 0;
    bool zeroOr255 = false;
    // Bytes that were counted, not written.
    void measured(std::size_t count, bool holdsZeroOr255) {
        size += count;
        zeroOr255 = zeroOr255 || holdsZeroOr255;
    }
    void put(const char* piece, std::size_t count, const char* /*readTo*/) {
        zeroOr255 = zeroOr255 || std::memchr(piece, '\0', count) != nullptr ||
                    std::memchr(piece, '\xFF', count) != nullptr;
        size += count;
    }
};

// Takes the bytes and does nothing with them.
struct TDiscard {
    void put(const char* /*piece*/, std::size_t /*count*/, const char* /*readTo*/) {}
};

// Hands on `count` bytes after the first `skip`, as the reader's sink.
struct TPartOf {
    THandOn part;
    void put(const char* piece, std::size_t size, const char* /*readTo*/) {
        part.put({piece, size});
    }
};

// The UTF-8 is read in stretches of about this much, each of which stays in the cache while it
// is read and its checksums are taken.
constexpr std::size_t kStretch = 1 << 16;

// Where the stretch that starts at `from` ends: about kStretch further, before a byte that
// begins a character and not right after a CR (whose LF must be read with it).
std::size_t stretchEnd(std::string_view utf8, std::size_t from) {
    if (utf8.size() - from <= kStretch) {
        return utf8.size();
    }
    std::size_t end = from + kStretch;
    const auto continues = [&](std::size_t at) {
        return (static_cast<unsigned char>(utf8[at]) & 0xC0) == 0x80 || utf8[at - 1] == '\r';
    };
    while (end > from + 1 && continues(end)) {
        --end;
    }
    // A stretch of nothing but continuation bytes and CRs, which no valid text has: the next
    // place that fits, or the text's end.
    if (end == from + 1) {
        for (end = from + kStretch; end < utf8.size() && continues(end); ++end) {
        }
    }
    return end;
}

// The room that a stretch is read in: the stretch and the two bytes before it.
constexpr std::size_t kStretchRoom = kStretch + 2;

// Reads the stretch from..end of utf8 to the sink and gives the checksum of what it read. It is
// copied first, with the two bytes before it (which the reading looks at), into `room` of
// kStretchRoom bytes, and the copy is what the checksum is taken of and what is read: a change
// of the text meanwhile cannot come out as bytes that the checksum does not stand for. A longer
// stretch (a run of CRs or of continuation bytes) is read where it stands, its checksum taken
// before and after. Nothing where the reading fails, where the checksum is not `expected` (then
// before anything is handed to the sink), or where a stretch read in place changed meanwhile.
template <class Sink>
std::optional<std::uint64_t> readStretch(std::string_view utf8, std::size_t from, std::size_t end,
                                         Sink& sink, TPath path, char* room,
                                         std::optional<std::uint64_t> expected) {
    const std::size_t before = std::min<std::size_t>(from, 2);
    const std::string_view stretch = utf8.substr(from - before, end - from + before);
    if (stretch.size() <= kStretchRoom) {
        std::memcpy(room, stretch.data(), stretch.size());
        const std::string_view copy(room, stretch.size());
        const std::uint64_t checksum = checksum::Of(copy);
        if ((expected && checksum != *expected) || convertBytes(copy, before, sink, path)) {
            return std::nullopt;
        }
        return checksum;
    }
    const std::uint64_t checksum = checksum::Of(stretch);
    if ((expected && checksum != *expected) ||
        convertBytes(utf8.substr(0, end), from, sink, path) || checksum::Of(stretch) != checksum) {
        return std::nullopt;
    }
    return checksum;
}

TPath fastestPath() {
    static const TPath path = [] {
        for (const TPath lanes : {TPath::Avx512, TPath::Avx2, TPath::Simd128}) {
            if (lanesOf(lanes)) {
                return lanes;
            }
        }
        return TPath::Portable;
    }();
    return path;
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
    return path == TPath::Portable || lanesOf(path).has_value();
}

std::string BytesFromUtf8By(TPath path, std::string_view utf8) {
    const std::string_view text = withoutByteOrderMark(utf8);
    // At most one byte for each byte of UTF-8, and one more for each LF: no growth, so no
    // second copy of a large text.
    std::string bytes;
    bytes.reserve(text.size() + lineFeedsIn(text));
    TAppendTo sink{bytes};
    if (const std::optional<TFailure> failure = convertBytes(text, 0, sink, path)) {
        refuse(*failure, text, utf8.size() - text.size());
    }
    return bytes;
}

std::string BytesFromUtf8(std::string&& utf8) {
    return BytesFromUtf8By(fastestPath(), std::move(utf8));
}

std::string BytesFromUtf8By(TPath path, std::string&& utf8) {
    const std::string_view text = withoutByteOrderMark(utf8);
    TInPlace sink(utf8);
    // What a failure names is still there: the bytes are written behind what is read.
    if (const std::optional<TFailure> failure = convertBytes(text, 0, sink, path)) {
        refuse(*failure, text, utf8.size() - text.size());
    }
    return sink.result();
}

TUtf8Bytes::TUtf8Bytes(std::string_view utf8) : TUtf8Bytes(fastestPath(), utf8) {}

TUtf8Bytes::TUtf8Bytes(TPath path, std::string_view utf8)
    : m_path(path), m_utf8(withoutByteOrderMark(utf8)) {
    TMeasure sink;
    std::vector<char> room(kStretchRoom);
    for (std::size_t from = 0; from < m_utf8.size();) {
        const std::size_t end = stretchEnd(m_utf8, from);
        const std::size_t bytesBefore = sink.size;
        const std::optional<std::uint64_t> checksum =
            readStretch(m_utf8, from, end, sink, m_path, room.data(), std::nullopt);
        if (!checksum) {
            // The text read again whole for the refusal's place (the lanes measure without
            // counting lines); where it reads well now, it changed while it was read.
            TDiscard discard;
            if (const std::optional<TFailure> failure = convertBytes(m_utf8, 0, discard, m_path)) {
                refuse(*failure, m_utf8, utf8.size() - m_utf8.size());
            }
            throw TCommandError(kInputChanged);
        }
        m_stretches.push_back({from, bytesBefore, *checksum});
        from = end;
    }
    m_stretches.push_back({m_utf8.size(), sink.size, 0});
    m_size = sink.size;
    m_zeroOr255 = sink.zeroOr255;
}

void TUtf8Bytes::read(std::size_t first, std::size_t count, const TTake& take) const {
    if (count == 0) {
        return;
    }
    // From the last stretch that begins at or before the first byte.
    const auto byBytes = [](std::size_t bytes, const TStretch& s) { return bytes < s.bytes; };
    auto at = std::upper_bound(m_stretches.begin(), m_stretches.end() - 1, first, byBytes) - 1;
    TPartOf sink{{first - at->bytes, count, take}};
    std::vector<char> room(kStretchRoom);
    for (; sink.part.count > 0 && at + 1 < m_stretches.end(); ++at) {
        // Read again, each stretch gives what it gave before, unless it was changed meanwhile.
        if (!readStretch(m_utf8, at->utf8, (at + 1)->utf8, sink, m_path, room.data(),
                         at->checksum)) {
            throw TCommandError(kInputChanged);
        }
    }
    if (sink.part.count > 0) {
        throw TCommandError(kInputChanged);
    }
}

std::string KeyBytesFromUtf8(std::string_view utf8, bool fromFile) {
    utf8 = withoutByteOrderMark(utf8);
    std::string bytes;
    bytes.reserve(utf8.size() + utf8.size() / 32 + 16);  // no growth: no copy of the key left
    TAppendTo sink{bytes};
    const std::optional<TFailure> failure = convertBytes(utf8, 0, sink, fastestPath());
    if (failure && failure->malformed) {
        throw TCommandError(fromFile ? "Die Schlüsseldatei ist kein gültiges UTF-8."
                                     : "Der Schlüssel ist kein gültiges UTF-8.");
    }
    if (failure) {
        RefuseKeyCharacter();
    }
    return bytes;
}

void RefuseKeyCharacter() {
    throw TCommandError(
        "Der Schlüssel enthält ein Zeichen, das es im Zeichensatz Windows-1252 nicht gibt.");
}

}  // namespace tarnwort::utf8text
