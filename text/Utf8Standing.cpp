// A UTF-8 text read where it stands: measured once, then read again a stretch at a time.
#include "text/Utf8Text.h"

#include "text/Checksum.h"
#include "text/CommandError.h"
#include "text/HandOn.h"
#include "text/detail/Utf8Reading.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace tarnwort::utf8text {

namespace {

using reading::convertBytes;
using reading::FastestPath;
using reading::Refuse;
using reading::TFailure;
using reading::WithoutByteOrderMark;

// Counts the bytes and looks for a 0 or a 255: in the lanes as they count, in a piece while it
// is in the cache; and notes whether a character stood among them that the lanes leave.
struct TMeasure {
    static constexpr bool kMeasures = true;
    std::size_t size = 0;
    bool zeroOr255 = false;
    bool someLeft = false;
    void left() { someLeft = true; }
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

// Copies a stretch into its room, a page at a time, each page followed by a call for the page of
// the next stretch at the same place: the memory then fetches the next stretch while this one
// is read, and its copy finds it in the cache.
void copyAhead(char* room, std::string_view stretch, std::string_view next) {
    constexpr std::size_t kPage = 4096;
    constexpr std::size_t kLine = 64;
    for (std::size_t at = 0; at < stretch.size(); at += kPage) {
        for (std::size_t line = at; line < std::min(at + kPage, next.size()); line += kLine) {
            __builtin_prefetch(next.data() + line, 0, 2);
        }
        std::memcpy(room + at, stretch.data() + at, std::min(kPage, stretch.size() - at));
    }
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
// `checked`: the copy, when it gives `expected`, is the stretch as a reading found it, with
// nothing in it that the lanes leave, so they need not look for such characters.
template <class Sink>
std::optional<std::uint64_t> readStretch(std::string_view utf8, std::size_t from, std::size_t end,
                                         Sink& sink, TPath path, char* room,
                                         std::optional<std::uint64_t> expected,
                                         bool checked = false) {
    const std::size_t before = std::min<std::size_t>(from, 2);
    const std::string_view stretch = utf8.substr(from - before, end - from + before);
    if (stretch.size() <= kStretchRoom) {
        copyAhead(room, stretch, utf8.substr(end));
        const std::string_view copy(room, stretch.size());
        const std::uint64_t checksum = checksum::Of(copy);
        if ((expected && checksum != *expected) ||
            convertBytes(copy, before, sink, path, expected && checked)) {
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

}  // namespace

TUtf8Bytes::TUtf8Bytes(std::string_view utf8) : TUtf8Bytes(FastestPath(), utf8) {}

TUtf8Bytes::TUtf8Bytes(TPath path, std::string_view utf8)
    : m_path(path), m_utf8(WithoutByteOrderMark(utf8)) {
    TMeasure sink;
    std::vector<char> room(kStretchRoom);
    for (std::size_t from = 0; from < m_utf8.size();) {
        const std::size_t end = stretchEnd(m_utf8, from);
        const std::size_t bytesBefore = sink.size;
        sink.someLeft = false;
        const std::optional<std::uint64_t> checksum =
            readStretch(m_utf8, from, end, sink, m_path, room.data(), std::nullopt);
        if (!checksum) {
            // The text read again whole for the refusal's place (the lanes measure without
            // counting lines); where it reads well now, it changed while it was read.
            TDiscard discard;
            if (const std::optional<TFailure> failure = convertBytes(m_utf8, 0, discard, m_path)) {
                Refuse(*failure, m_utf8, utf8.size() - m_utf8.size());
            }
            throw TCommandError(TReason::InputChanged);
        }
        m_stretches.push_back({from, bytesBefore, *checksum, !sink.someLeft});
        from = end;
    }
    m_stretches.push_back({m_utf8.size(), sink.size, 0, false});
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
        if (!readStretch(m_utf8, at->utf8, (at + 1)->utf8, sink, m_path, room.data(), at->checksum,
                         at->inLanes)) {
            throw TCommandError(TReason::InputChanged);
        }
    }
    if (sink.part.count > 0) {
        throw TCommandError(TReason::InputChanged);
    }
}

}  // namespace tarnwort::utf8text
