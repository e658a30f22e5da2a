// The text block found and read: its BEGIN line in any text, its lines decoded as they are
// collected, the checksum checked, and the blocks that follow it counted.
#include "textblock/TextBlock.h"

#include "textblock/detail/ArmorReading.h"

#include <algorithm>
#include <cstring>

namespace textblock {

namespace {

// What every BEGIN line holds.
constexpr std::string_view kMarker = "-----BEGIN TARNWORT";

bool isLineBreak(char c) {
    return c == '\n' || c == '\r';
}

// The position of the first line break at or after from, else the text's end. A plain loop:
// the library's find_first_of looks each character up in its set.
std::size_t lineEndFrom(std::string_view text, std::size_t from) {
    return static_cast<std::size_t>(
        std::find_if(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), isLineBreak) -
        text.begin());
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view withoutTrailingBlanks(std::string_view line) {
    std::size_t end = line.size();
    while (end > 0 && isBlank(line[end - 1])) {
        --end;
    }
    return line.substr(0, end);
}

// A line without its quoting and the blanks at either end.
std::string_view content(std::string_view line) {
    std::size_t i = 0;
    for (;;) {
        while (i < line.size() && isBlank(line[i])) {
            ++i;
        }
        if (i < line.size() && line[i] == '>') {
            ++i;
        } else {
            break;
        }
    }
    return withoutTrailingBlanks(line.substr(i));
}

// Line ends (LF, CR LF or a lone CR) in a piece of text.
std::size_t lineEndsIn(std::string_view piece) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < piece.size(); ++i) {
        if (piece[i] == '\n' ||
            (piece[i] == '\r' && (i + 1 == piece.size() || piece[i + 1] != '\n'))) {
            ++count;
        }
    }
    return count;
}

}  // namespace

namespace detail {

// The first BEGIN line at or after from, which is a line start or the line break before one: a
// line that holds nothing else (but quoting and blanks). The library's search skips texts
// without one quickly, large cipher texts among them; each line is looked at once at most,
// however many markers it holds.
std::optional<TBeginLine> beginLineFrom(std::string_view text, std::size_t from) {
    for (;;) {
        const std::size_t at = text.find(kMarker, from);
        if (at == std::string_view::npos) {
            return std::nullopt;
        }
        // The line starts between from and at.
        const std::size_t lastBreak = text.substr(from, at - from).find_last_of("\r\n");
        const std::size_t lineStart =
            lastBreak == std::string_view::npos ? from : from + lastBreak + 1;
        std::size_t lineEnd = text.find_first_of("\r\n", at);
        lineEnd = lineEnd == std::string_view::npos ? text.size() : lineEnd;
        const std::string_view line = content(text.substr(lineStart, lineEnd - lineStart));
        if (line == kBeginLine || line == kSealedBeginLine) {
            return TBeginLine{line == kBeginLine ? TKind::Simple : TKind::Sealed, lineEnd};
        }
        from = lineEnd;
    }
}

void damaged(tarnwort::TReason why) {
    throw TBlockError(why);
}

TArmorLines::TArmorLines(std::string_view text, const TBeginLine& begin)
    : TArmorLines(text, begin.kind, begin.end) {
    // Past the BEGIN line's end; lines end in LF, CR LF or a lone CR.
    if (m_pos < text.size()) {
        m_pos +=
            (text[m_pos] == '\r' && m_pos + 1 < text.size() && text[m_pos + 1] == '\n') ? 2 : 1;
    } else {
        m_pos = text.size() + 1;
    }
    m_lineNumber = lineEndsIn(text.substr(0, std::min(m_pos, text.size())));
}

TArmorLines::TArmorLines(std::string_view text, TKind kind, std::size_t lineStart)
    : m_text(text),
      m_endLine(kind == TKind::Simple ? kEndLine : kSealedEndLine),
      m_pos(lineStart) {}

// The line at the position, whose first skip characters are known to hold no line break.
bool TArmorLines::nextLine(std::string_view& line, std::size_t skip) {
    if (m_pos > m_text.size()) {
        return false;
    }
    const std::size_t end = lineEndFrom(m_text, m_pos + skip);
    line = m_text.substr(m_pos, end - m_pos);
    m_pos = end + 1;
    if (end + 1 < m_text.size() && m_text[end] == '\r' && m_text[end + 1] == '\n') {
        ++m_pos;
    }
    ++m_lineNumber;
    return true;
}

bool TArmorLines::next(TArmorDecoder& decoder, std::size_t until) {
    if (m_ended) {
        return false;
    }
    for (;;) {
        // The quads of a line of Base64 go straight from the text to the decoder, up to its line
        // break at the latest, without a look at each character. Where the line is as wide as
        // the last one of nothing but quads (as a writer writes them), its break is known
        // without a search, and the lanes need not run into it.
        const std::size_t probe = m_pos + m_width;
        const bool asWide = m_width > 0 && probe < m_text.size() && isLineBreak(m_text[probe]);
        std::size_t taken = 0;
        if (asWide) {
            const std::size_t breakSize =
                m_text[probe] == '\r' && probe + 1 < m_text.size() && m_text[probe + 1] == '\n' ? 2
                                                                                                : 1;
            const std::size_t stride = m_width + breakSize;
            // The lines that begin before `until` and end, with their break, in the text.
            const std::size_t lines =
                std::min((std::max(until, m_pos + 1) - m_pos + stride - 1) / stride,
                         (m_text.size() - m_pos) / stride);
            const std::size_t whole = decoder.addLines(
                m_text.data() + m_pos, m_width, m_text.substr(probe, breakSize), lines, taken);
            m_pos += whole * stride;
            m_lineNumber += whole;
            if (whole > 0 && (taken == 0 || m_pos >= until)) {
                // taken is 0 after a stop at until: the line there was not begun.
                return true;
            }
        } else if (m_pos < m_text.size() && base64::valueOf(m_text[m_pos]) >= 0) {
            // (A quoted line, a blank or a line break is not looked at by the lanes.)
            taken = decoder.addQuads(m_text.substr(m_pos));
        }
        // A line that starts otherwise is taken apart below.
        std::string_view line;
        if (!nextLine(line, taken)) {
            return false;
        }
        std::string_view c;
        if (taken == 0) {
            c = content(line);
            if (c == m_endLine) {
                m_ended = true;
                return false;
            }
            taken = decoder.addQuads(c);
        } else {
            // Starts with the quads taken, whose characters may already be overwritten by
            // their bytes where the storage is the text's own.
            c = withoutTrailingBlanks(line);
            if (taken == line.size()) {
                m_width = taken;
            }
        }
        // The rest of the line; a re-wrapped line may carry blanks inside.
        for (std::size_t i = taken; i < c.size();) {
            std::size_t run = i;
            while (run < c.size() && base64::isArmorChar(c[run])) {
                ++run;
            }
            decoder.add(c.data() + i, run - i);
            if (run < c.size() && !isBlank(c[run])) {
                throw TBlockError(tarnwort::TReason::NotBase64, {std::to_string(m_lineNumber)});
            }
            i = run + 1;
        }
        return true;
    }
}

void TArmorLines::refuseUnended() const {
    throw TBlockError(tarnwort::TReason::BlockIncomplete, {std::string(m_endLine)});
}

// The blocks whose BEGIN line stands at or after from, each counted from its BEGIN line to the
// END line of its kind (or the text's end).
std::size_t blocksFrom(std::string_view text, std::size_t from) {
    std::size_t count = 0;
    while (const std::optional<TBeginLine> begin = beginLineFrom(text, from)) {
        ++count;
        const std::string_view endLine = begin->kind == TKind::Simple ? kEndLine : kSealedEndLine;
        const std::size_t at = text.find(endLine, begin->end);
        from = at == std::string_view::npos ? text.size() : at + endLine.size();
    }
    return count;
}

}  // namespace detail

namespace {

// Decodes the first block of text into storage, which then holds its bytes; the storage may be
// the text's own, as the bytes are written behind what is still to be read.
// The text after the block is never written, so the blocks after it are counted there.
std::optional<TKind> decodeInto(std::string_view text, std::string& storage, std::size_t& count) {
    const std::optional<detail::TBeginLine> begin = detail::beginLineFrom(text, 0);
    if (!begin) {
        return std::nullopt;
    }
    detail::TArmorDecoder decoder(storage.data());
    detail::TArmorLines lines(text, *begin);
    while (lines.next(decoder, text.size())) {
    }
    if (!lines.ended()) {
        lines.refuseUnended();
    }
    count = 1 + detail::blocksFrom(text, lines.end());
    storage.resize(decoder.finish());
    return begin->kind;
}

}  // namespace

std::optional<TBlock> Find(std::string_view text) {
    const std::size_t marker = text.find(kMarker);
    if (marker == std::string_view::npos) {
        return std::nullopt;  // most texts: nothing to make room for
    }
    // Room for the bytes of every character after the first marker.
    std::string bytes((text.size() - marker) / 4 * 3 + 3, '\0');
    std::size_t count = 0;
    if (const std::optional<TKind> kind = decodeInto(text, bytes, count)) {
        return TBlock{*kind, std::move(bytes), count};
    }
    return std::nullopt;
}

std::optional<TBlock> Take(std::string&& text) {
    std::size_t count = 0;
    if (const std::optional<TKind> kind = decodeInto(text, text, count)) {
        return TBlock{*kind, std::move(text), count};
    }
    return std::nullopt;
}

std::optional<std::string> Read(std::string_view text) {
    std::optional<TBlock> block = Find(text);
    if (!block) {
        return std::nullopt;
    }
    return std::move(block->bytes);
}

}  // namespace textblock
