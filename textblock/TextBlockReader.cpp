// The text block found and read: its BEGIN line in any text, its lines decoded as they are
// collected, the checksum checked, and the blocks that follow it counted.
#include "textblock/TextBlock.h"

#include "textblock/Base64.h"
#include "textblock/Crc24.h"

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

[[noreturn]] void damaged(const std::string& why) {
    throw TBlockError("Der Textblock ist beschädigt (" + why + ").");
}

// Decodes the armor's characters as they are collected, into storage that the caller gives:
// every quad without "=" at once, 3 bytes for 4 characters, so that the bytes never overtake
// what is still to be read where the storage is the text itself. From the first "=" on, the
// characters wait in a tail, which holds the padding and the checksum. The CRC runs along.
class TArmorDecoder {
  public:
    explicit TArmorDecoder(char* storage)
        : m_start(reinterpret_cast<unsigned char*>(storage)), m_to(m_start), m_crcDone(m_start) {}

    void add(const char* run, std::size_t count) {
        std::size_t i = 0;
        while (m_tail.empty() && m_pendingSize > 0 && i < count) {
            m_pending[m_pendingSize++] = run[i++];
            if (m_pendingSize == 4) {
                m_pendingSize = 0;
                if (!quad(m_pending)) {
                    m_tail.assign(m_pending, 4);
                }
            }
        }
        if (m_tail.empty()) {
            i += quads(run + i, count - i);
            if (i + 4 <= count) {  // a quad that holds "="
                m_tail.assign(run + i, 4);
                i += 4;
            }
        }
        crcCatchUp();
        if (!m_tail.empty()) {
            m_tail.append(run + i, count - i);
        } else {
            for (; i < count; ++i) {
                m_pending[m_pendingSize++] = run[i];
            }
        }
    }

    // Decodes the quads at the start of a line, where nothing waits, up to the first that does
    // not hold four characters of the alphabet; gives the characters taken.
    std::size_t addQuads(std::string_view line) {
        if (!m_tail.empty() || m_pendingSize > 0) {
            return 0;
        }
        const std::size_t taken = quads(line.data(), line.size());
        crcCatchUp();
        return taken;
    }

    // The length of the bytes, which stand at the storage's start; throws TBlockError for a
    // block whose checksum or padding is wrong.
    std::size_t finish() {
        std::string tail =
            m_tail.empty() ? std::string(m_pending, m_pendingSize) : std::move(m_tail);
        // The checksum: "=" and four characters at the end, after the body and its padding. The
        // quads decoded before the tail hold no "=".
        if (tail.size() < 5 || tail[tail.size() - 5] != '=' ||
            tail.find('=', tail.size() - 4) != std::string::npos) {
            damaged("Prüfsumme fehlt");
        }
        std::string crc = tail.substr(tail.size() - 4);
        const bool crcReadable = base64::decodeInPlace(crc) && crc.size() == 3;
        tail.resize(tail.size() - 5);
        if (!base64::decodeInPlace(tail)) {  // strict: "=" only as the padding at the end
            damaged("falsche Auffüllung mit „=“");
        }
        if (!crcReadable) {
            damaged("Prüfsumme unlesbar");
        }
        std::memcpy(m_to, tail.data(), tail.size());
        m_to += tail.size();
        crcCatchUp(0);
        const std::uint32_t actual = crc24::Value(m_crc);
        const std::uint32_t expected =
            (static_cast<std::uint32_t>(static_cast<unsigned char>(crc[0])) << 16) |
            (static_cast<std::uint32_t>(static_cast<unsigned char>(crc[1])) << 8) |
            static_cast<unsigned char>(crc[2]);
        if (actual != expected) {
            damaged("Prüfsumme stimmt nicht");
        }
        return static_cast<std::size_t>(m_to - m_start);
    }

  private:
    // Decodes four characters; false for a quad that holds "=".
    bool quad(const char* c) {
        if (!base64::decodeQuad(c, m_to)) {
            return false;
        }
        m_to += 3;
        return true;
    }

    // Decodes whole quads up to the first that is not four characters of the alphabet; gives the
    // characters taken.
    std::size_t quads(const char* run, std::size_t count) {
        const std::size_t taken = base64::decodeQuads(m_to, run, count);
        m_to += taken / 4 * 3;
        return taken;
    }

    // The CRC over the bytes written since it last ran, once there are at least `least` of them:
    // in pieces that are still in the cache, and not in a call for every line.
    void crcCatchUp(std::size_t least = 1 << 16) {
        const auto done = static_cast<std::size_t>(m_to - m_crcDone);
        if (done >= least) {
            m_crc = crc24::Add(m_crc, {reinterpret_cast<const char*>(m_crcDone), done});
            m_crcDone = m_to;
        }
    }

    unsigned char* m_start;
    unsigned char* m_to;
    const unsigned char* m_crcDone;  // the bytes before it are in m_crc
    char m_pending[4] = {};
    std::size_t m_pendingSize = 0;
    std::string m_tail;
    std::uint32_t m_crc = crc24::kStart;
};

struct TBeginLine {
    TKind kind;
    std::size_t end;  // where its line break (or the text) begins
};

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

// Finds the first block in text and hands the characters of its armor, whole runs at a time,
// to the decoder, in order; gives the block's kind, and where the line after its END line
// begins in end.
std::optional<TKind> collectArmor(std::string_view text, TArmorDecoder& decoder, std::size_t& end) {
    const std::optional<TBeginLine> begin = beginLineFrom(text, 0);
    if (!begin) {
        return std::nullopt;
    }
    const TKind kind = begin->kind;
    std::size_t pos = begin->end;
    const std::string_view endLine = kind == TKind::Simple ? kEndLine : kSealedEndLine;
    // Past the BEGIN line's end; lines end in LF, CR LF or a lone CR.
    if (pos < text.size()) {
        pos += (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ? 2 : 1;
    } else {
        pos = text.size() + 1;
    }
    std::size_t lineNumber = lineEndsIn(text.substr(0, std::min(pos, text.size())));
    // The line at pos, whose first skip characters are known to hold no line break.
    auto nextLine = [&](std::string_view& line, std::size_t skip) {
        if (pos > text.size()) {
            return false;
        }
        const std::size_t end = lineEndFrom(text, pos + skip);
        line = text.substr(pos, end - pos);
        pos = end + 1;
        if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') {
            ++pos;
        }
        ++lineNumber;
        return true;
    };
    std::string_view line;
    bool ended = false;
    while (!ended) {
        // The quads of a line of Base64 go straight from the text to the decoder, up to its line
        // break at the latest, without a look at each character; a line that starts otherwise
        // is taken apart below.
        std::size_t taken = pos < text.size() ? decoder.addQuads(text.substr(pos)) : 0;
        if (!nextLine(line, taken)) {
            break;
        }
        std::string_view c;
        if (taken == 0) {
            c = content(line);
            if (c == endLine) {
                ended = true;
                continue;
            }
            taken = decoder.addQuads(c);
        } else {
            // Starts with the quads taken, whose characters may already be overwritten by
            // their bytes where the storage is the text's own.
            c = withoutTrailingBlanks(line);
        }
        // The rest of the line; a re-wrapped line may carry blanks inside.
        for (std::size_t i = taken; i < c.size();) {
            std::size_t run = i;
            while (run < c.size() && base64::isArmorChar(c[run])) {
                ++run;
            }
            decoder.add(c.data() + i, run - i);
            if (run < c.size() && !isBlank(c[run])) {
                throw TBlockError("Der Textblock enthält in Zeile " + std::to_string(lineNumber) +
                                  " ein Zeichen, das es in Base64 nicht gibt.");
            }
            i = run + 1;
        }
    }
    if (!ended) {
        throw TBlockError("Der Textblock ist unvollständig: die Zeile „" + std::string(endLine) +
                          "“ fehlt.");
    }
    end = std::min(pos, text.size());
    return kind;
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

// Decodes the first block of text into storage, which then holds its bytes; the storage may be
// the text's own, as the bytes are written behind what is still to be read.
// The text after the block is never written, so the blocks after it are counted there.
std::optional<TKind> decodeInto(std::string_view text, std::string& storage, std::size_t& count) {
    TArmorDecoder decoder(storage.data());
    std::size_t end = 0;
    const std::optional<TKind> kind = collectArmor(text, decoder, end);
    if (kind) {
        count = 1 + blocksFrom(text, end);
        storage.resize(decoder.finish());
    }
    return kind;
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
