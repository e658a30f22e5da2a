// The reader of UTF-8 by the field rule, shared by the readings of a text held whole
// (Utf8Text.cpp) and of one that stays where it stands (Utf8Standing.cpp): the character reader
// with the vector lanes that the machine has, and the refusal it leads to.
#pragma once

#include "text/Cp1252.h"
#include "text/ShownText.h"
#include "text/Utf8.h"
#include "text/Utf8Text.h"
#include "text/detail/ByteWords.h"
#include "text/detail/Utf8Wasm.h"
#include "text/detail/Utf8X86.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tarnwort::utf8text::reading {

struct TFailure {
    bool malformed;       // else a character without a byte
    std::size_t offset;   // of the character's first byte
    shown::TPlace place;  // its line and column (both from 1, columns in characters)
};

using words::copyUnmarked;
using words::marksOf;
using words::marksOfUpperHalf;

// A way of the vector lanes: its runs, and the bytes of its groups. `checked` reads a text that
// was read before and held only characters that the lanes take, without looking for others
// (where a way has no such run, its run).
struct TLanesWay {
    using TRun = lanes::TTaken (*)(char* to, std::size_t room, const unsigned char* from,
                                   std::size_t n);
    TRun run;
    lanes::TTaken (*measure)(const unsigned char* from, std::size_t n);
    std::size_t group;
    TRun checked;
};

// The lanes of a way, where the machine has them.
inline std::optional<TLanesWay> lanesOf(TPath path) {
    switch (path) {
        case TPath::Avx2:
            if (x86::HasAvx2()) {
                return TLanesWay{x86::RunAvx2, x86::MeasureAvx2, 32, x86::RunCheckedAvx2};
            }
            break;
        case TPath::Avx512:
            if (x86::HasAvx512()) {
                return TLanesWay{x86::RunAvx512, x86::MeasureAvx512, 64, x86::RunCheckedAvx512};
            }
            break;
        case TPath::Simd128:
#if defined(__EMSCRIPTEN__)
            if (wasm::HasSimd128()) {
                return TLanesWay{wasm::RunSimd128, wasm::MeasureSimd128, 16, wasm::RunSimd128};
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
// A sink that only measures (kMeasures) is also told, by left(), of each character that the
// lanes leave: the character reader reads each, where the lanes stop and behind their last
// group. `checked`: utf8 has been read so before and held none, so the lanes need not look for
// them.
template <class Sink>
std::optional<TFailure> convertBytes(std::string_view utf8, std::size_t from, Sink& sink,
                                     TPath path, bool checked = false) {
    const std::optional<TLanesWay> way = lanesOf(path);
    const TLanesWay::TRun run = !way ? nullptr : checked ? way->checked : way->run;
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
    // The lanes look at the two bytes before where they start, and take whole groups: they run
    // from lanesFrom on, up to lanesLast. Without lanes, lanesFrom is never reached, so that a
    // stretch the reader takes costs one comparison a character whether the lanes are there or
    // not.
    constexpr std::size_t kNever = std::numeric_limits<std::size_t>::max();
    std::size_t lanesFrom = way ? std::max<std::size_t>(2, from) : kNever;
    const std::size_t lanesLast = way && n >= way->group ? n - way->group : 0;
    const auto pending = [&] { return counted + static_cast<std::size_t>(to - piece); };
    const auto flush = [&] {
        const auto count = static_cast<std::size_t>(to - piece);
        sink.put(piece, count, utf8.data() + i);
        handedOn += counted + count;
        counted = 0;
        to = piece;
    };
    const auto leftByLanes = [&] {
        if constexpr (kMeasuring) {
            sink.left();
        }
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
        if (i >= lanesFrom && i <= lanesLast) {
            // The common characters in vector lanes, as far as they go (when measuring, a
            // piece's worth at a time).
            lanes::TTaken taken{};
            if constexpr (kMeasuring) {
                taken = way->measure(s + i, std::min(n - i, kPiece));
                sink.measured(taken.written, taken.zeroOr255);
            } else {
                const auto room = static_cast<std::size_t>(piece + kPiece + kRoom - to);
                taken = run(to, room, s + i, n - i);
            }
            if (taken.lineFeeds > 0) {
                breaks += taken.lineFeeds;
                lastBreakEnd = handedOn + pending() + taken.lineEnd;
            }
            i += taken.read;
            if constexpr (kMeasuring) {
                counted += taken.written;
            } else {
                to += taken.written;
            }
            // The character that stopped them is read below, and then they go on; where they
            // stopped soon, the text holds many characters that they leave, and the reader
            // below takes a stretch of it first.
            // Each short run in a row doubles that stretch, so that a text full of them is read
            // by the reader nearly alone, as fast as it reads.
            const bool shortRun = taken.stopped && taken.read < kShortRun;
            lanesFrom = !taken.stopped ? 0 : shortRun ? i + readerStretch : i + 1;
            readerStretch =
                shortRun ? std::min(2 * readerStretch, kLongestReaderStretch) : kReaderStretch;
            if (!taken.stopped) {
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
            // The lanes take € and the punctuation of their table, E2 80 xx (looked at only
            // where the sink is told).
            if constexpr (kMeasuring) {
                const unsigned third = 0x80 | (c & 0x3Fu);
                if (c != 0x20AC && ((c >> 6) != (0x2000 >> 6) ||
                                    lanes::kPunctuation.thirds[third & 0x0F] != third)) {
                    leftByLanes();
                }
            }
            i += 3;
        } else {
            leftByLanes();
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

// The fastest way that the machine has.
TPath FastestPath();

std::string_view WithoutByteOrderMark(std::string_view utf8);

// Throws the refusal of a failure of the reader, in utf8 (`skipped` bytes of a byte-order mark
// before it).
[[noreturn]] void Refuse(const TFailure& failure, std::string_view utf8, std::size_t skipped);

}  // namespace tarnwort::utf8text::reading
