#include "textblock/TextBlock.h"

#include "textblock/Base64.h"
#include "textblock/Crc24.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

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

}  // namespace

std::uint32_t Crc24(std::string_view bytes) {
    return crc24::Value(crc24::Add(crc24::kStart, bytes));
}

// The room, sized once, holds a piece, the lines that may follow before it is handed on, and
// the block's last lines.
TArmorWriter::TArmorWriter(TKind kind, std::string_view lineEnd, TPut put)
    : m_kind(kind),
      m_lineEnd(lineEnd),
      m_put(std::move(put)),
      m_out(kPieceSize + 4 * (2 * kBytesPerLine + m_lineEnd.size()) + 2 * kSealedEndLine.size(),
            '\0'),
      m_crc(crc24::kStart) {
    append(kind == TKind::Sealed ? kSealedBeginLine : kBeginLine);
    append(m_lineEnd);
}

void TArmorWriter::append(std::string_view text) {
    std::memcpy(m_out.data() + m_used, text.data(), text.size());
    m_used += text.size();
}

void TArmorWriter::appendBase64(std::string_view bytes) {
    m_used =
        static_cast<std::size_t>(base64::encodeTo(m_out.data() + m_used, bytes) - m_out.data());
}

void TArmorWriter::line(const char* bytes, std::size_t count) {
    appendBase64({bytes, count});
    append(m_lineEnd);
    if (m_used >= kPieceSize) {
        m_put({m_out.data(), m_used});
        m_used = 0;
    }
}

void TArmorWriter::add(std::string_view bytes) {
    m_crc = crc24::Add(m_crc, bytes);
    if (m_partialSize > 0) {
        const std::size_t taken = std::min(bytes.size(), kBytesPerLine - m_partialSize);
        std::memcpy(m_partial + m_partialSize, bytes.data(), taken);
        m_partialSize += taken;
        bytes.remove_prefix(taken);
        if (m_partialSize < kBytesPerLine) {
            return;
        }
        line(m_partial, kBytesPerLine);
        m_partialSize = 0;
    }
    for (; bytes.size() >= kBytesPerLine; bytes.remove_prefix(kBytesPerLine)) {
        line(bytes.data(), kBytesPerLine);
    }
    std::memcpy(m_partial, bytes.data(), bytes.size());
    m_partialSize = bytes.size();
}

void TArmorWriter::finish() {
    if (m_partialSize > 0) {
        line(m_partial, m_partialSize);
        m_partialSize = 0;
    }
    const std::uint32_t crc = crc24::Value(m_crc);
    const char crcBytes[3] = {static_cast<char>(crc >> 16), static_cast<char>(crc >> 8),
                              static_cast<char>(crc)};
    append("=");
    appendBase64({crcBytes, 3});
    append(m_lineEnd);
    append(m_kind == TKind::Sealed ? kSealedEndLine : kEndLine);
    append(m_lineEnd);
    m_put({m_out.data(), m_used});
    m_used = 0;
}

std::string WriteArmor(std::string_view bytes, TKind kind, std::string_view lineEnd) {
    constexpr std::size_t kBytesPerLine = TArmorWriter::kBytesPerLine;
    const std::size_t lines = (bytes.size() + kBytesPerLine - 1) / kBytesPerLine;
    std::string out;
    out.reserve(kSealedBeginLine.size() + base64::encodedLength(bytes.size()) + 5 +
                kSealedEndLine.size() + (lines + 3) * lineEnd.size());
    TArmorWriter writer(kind, lineEnd, [&out](std::string_view piece) { out.append(piece); });
    writer.add(bytes);
    writer.finish();
    return out;
}

std::string Write(std::string_view bytes, std::string_view lineEnd) {
    return WriteArmor(bytes, TKind::Simple, lineEnd);
}

namespace {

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

// Finds the first block in text and hands the characters of its armor, whole runs at a time,
// to the decoder, in order; gives the block's kind.
std::optional<TKind> collectArmor(std::string_view text, TArmorDecoder& decoder) {
    // The BEGIN line: the first line that holds nothing else (but quoting and blanks). The
    // library's search skips texts without one quickly, large cipher texts among them; each
    // line is looked at once at most, however many markers it holds.
    std::size_t pos = 0;
    TKind kind = TKind::Simple;
    for (std::size_t from = 0;;) {
        const std::size_t at = text.find(kMarker, from);
        if (at == std::string_view::npos) {
            return std::nullopt;
        }
        // from is a line start or the line end before one: the line starts between from and at.
        const std::size_t lastBreak = text.substr(from, at - from).find_last_of("\r\n");
        const std::size_t lineStart =
            lastBreak == std::string_view::npos ? from : from + lastBreak + 1;
        std::size_t lineEnd = text.find_first_of("\r\n", at);
        lineEnd = lineEnd == std::string_view::npos ? text.size() : lineEnd;
        const std::string_view line = content(text.substr(lineStart, lineEnd - lineStart));
        if (line == kBeginLine || line == kSealedBeginLine) {
            kind = line == kBeginLine ? TKind::Simple : TKind::Sealed;
            pos = lineEnd;
            break;
        }
        from = lineEnd;
    }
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
    return kind;
}

// Decodes the first block of text into storage, which then holds its bytes; the storage may be
// the text's own, as the bytes are written behind what is still to be read.
std::optional<TKind> decodeInto(std::string_view text, std::string& storage) {
    TArmorDecoder decoder(storage.data());
    const std::optional<TKind> kind = collectArmor(text, decoder);
    if (kind) {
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
    if (const std::optional<TKind> kind = decodeInto(text, bytes)) {
        return TBlock{*kind, std::move(bytes)};
    }
    return std::nullopt;
}

std::optional<TBlock> Take(std::string&& text) {
    if (const std::optional<TKind> kind = decodeInto(text, text)) {
        return TBlock{*kind, std::move(text)};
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
