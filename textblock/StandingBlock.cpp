// A block read where its text stands: checked whole once, with the text's stretches and what
// each gave noted, and decoded again from there as its bytes are asked for.
#include "textblock/TextBlock.h"

#include "text/Checksum.h"
#include "text/HandOn.h"
#include "textblock/detail/ArmorReading.h"

#include <algorithm>
#include <cstring>

namespace textblock {

namespace {

// The armor's text is taken in stretches of about this much, each of which stays in the cache
// while it is decoded and its checksums are taken; the bytes go on in rooms of this size.
constexpr std::size_t kStretch = 1 << 16;
constexpr std::size_t kRoom = 1 << 16;

// Where the stretch that starts at the line start `from` ends: at the first line start at least
// kStretch further, else at the text's end. Every line break ends a line, CR LF as one.
std::size_t stretchEnd(std::string_view text, std::size_t from) {
    if (text.size() - from <= kStretch) {
        return text.size();
    }
    const std::size_t at = text.find_first_of("\r\n", from + kStretch);
    if (at == std::string_view::npos) {
        return text.size();
    }
    return at + 1 < text.size() && text[at] == '\r' && text[at + 1] == '\n' ? at + 2 : at + 1;
}

// The checksum of a stretch's bytes, over the pieces that its decoder hands on: the same pieces
// each time the same text is decoded from the stretch's start.
struct TPieceSums {
    std::uint64_t sum = 0;
    void add(std::string_view piece) {
        sum = sum * 0x9E3779B97F4A7C15u + tarnwort::checksum::Of(piece);
    }
};

}  // namespace

std::optional<TStandingBlock> TStandingBlock::Find(std::string_view text) {
    const std::optional<detail::TBeginLine> begin = detail::beginLineFrom(text, 0);
    if (!begin) {
        return std::nullopt;
    }
    TStandingBlock block(text);
    block.m_kind = begin->kind;
    unsigned char room[kRoom];
    TPieceSums sums;
    detail::TArmorDecoder decoder(
        room, kRoom, [&sums](std::string_view piece) { sums.add(piece); }, true);
    detail::TArmorLines lines(text, *begin);
    // Each stretch's bytes are checked by the CRC and noted by their checksum, which a second
    // reading must give again.
    bool more = true;
    std::size_t from = std::min(lines.pos(), text.size());
    while (more) {
        const std::size_t end = stretchEnd(text, from);
        TStretch stretch{from, decoder.decoded(), 0, {}, 0};
        if (const std::optional<detail::TPending> pending = decoder.pending()) {
            std::memcpy(stretch.pending, pending->chars, sizeof stretch.pending);
            stretch.pendingSize = pending->size;
        }
        while (more && (lines.pos() < end || end == text.size())) {
            more = lines.next(decoder, end);
        }
        decoder.flush();
        stretch.checksum = sums.sum;
        sums = {};
        block.m_stretches.push_back(stretch);
        from = end;
    }
    if (!lines.ended()) {
        lines.refuseUnended();
    }
    block.m_count = 1 + detail::blocksFrom(text, lines.end());
    const std::size_t size = decoder.finish(&block.m_tail);
    block.m_body = size - block.m_tail.size();
    block.m_stretches.push_back({from, block.m_body, 0, {}, 0});
    return block;
}

void TStandingBlock::read(std::size_t first, std::size_t count, const TTake& take) const {
    if (first > size() || count > size() - first) {
        throw std::out_of_range("TStandingBlock::read");
    }
    const std::size_t inBody = first < m_body ? std::min(count, m_body - first) : 0;
    if (inBody > 0) {
        // From the last stretch that begins at or before the first byte.
        const auto byBytes = [](std::size_t bytes, const TStretch& s) { return bytes < s.bytes; };
        auto at = std::upper_bound(m_stretches.begin(), m_stretches.end() - 1, first, byBytes) - 1;
        tarnwort::THandOn sink{first - at->bytes, inBody, take};
        unsigned char room[kRoom];
        for (; sink.count > 0 && at + 1 < m_stretches.end(); ++at) {
            const std::size_t end = (at + 1)->text;
            // Read again, each stretch gives what it gave before, unless it was changed
            // meanwhile; a character that its first reading did not find is such a change.
            detail::TPending pending;
            std::memcpy(pending.chars, at->pending, sizeof pending.chars);
            pending.size = at->pendingSize;
            TPieceSums sums;
            detail::TArmorDecoder decoder(
                room, kRoom,
                [&](std::string_view piece) {
                    sums.add(piece);
                    sink.put(piece);
                },
                false, pending);
            detail::TArmorLines lines(m_text, m_kind, at->text);
            try {
                while ((lines.pos() < end || end == m_text.size()) && lines.next(decoder, end)) {
                }
            } catch (const TBlockError&) {
                throw tarnwort::TCommandError(tarnwort::TReason::InputChanged);
            }
            decoder.flush();
            if (sums.sum != at->checksum) {
                throw tarnwort::TCommandError(tarnwort::TReason::InputChanged);
            }
        }
        if (sink.count > 0) {
            throw tarnwort::TCommandError(tarnwort::TReason::InputChanged);
        }
    }
    if (count > inBody) {
        take(std::string_view(m_tail).substr(first + inBody - m_body, count - inBody));
    }
}

}  // namespace textblock
