// The text block written: its lines of Base64 as the bytes come, the checksum and the END line.
#include "textblock/TextBlock.h"

#include "textblock/Base64.h"
#include "textblock/Crc24.h"

#include <algorithm>
#include <cstring>

namespace textblock {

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

// Checks no bounds: it rests on the room sized in the constructor and on add() and line() handing
// the text on once kPieceSize is reached.
void TArmorWriter::append(std::string_view text) {
    std::memcpy(m_out.data() + m_used, text.data(), text.size());
    m_used += text.size();
}

void TArmorWriter::appendBase64(std::string_view bytes) {
    m_used =
        static_cast<std::size_t>(base64::encodeTo(m_out.data() + m_used, bytes) - m_out.data());
}

// Only finish() passes fewer than kBytesPerLine bytes, so a short line, with any padding, can
// stand only at the end of the data.
void TArmorWriter::line(const char* bytes, std::size_t count) {
    appendBase64({bytes, count});
    append(m_lineEnd);
    if (m_used >= kPieceSize) {
        // The view points into m_out, which the next lines overwrite, so put must use or copy the
        // characters before it returns.
        m_put({m_out.data(), m_used});
        m_used = 0;
    }
}

void TArmorWriter::add(std::string_view bytes) {
    // Taken over the raw bytes before any are split off, so the checksum doesn't depend on how the
    // input is cut into pieces.
    m_crc = crc24::Add(m_crc, bytes);
    // Completes the line begun earlier. With 40 bytes waiting and 100 coming, 8 fill that line, 48
    // make a whole one and 44 wait in m_partial.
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
    // Whole lines, as many at once as the piece takes before it is handed on (at the first line
    // that reaches its end, as one line at a time would).
    const std::size_t lineChars = base64::encodedLength(kBytesPerLine) + m_lineEnd.size();
    while (bytes.size() >= kBytesPerLine) {
        // Rounded up so that the last line reaches kPieceSize. After the simple BEGIN line with
        // LF, m_used is 25 and lineChars 65, which gives 2017 lines and 131130 characters, just
        // past 131072. The inner min keeps the unsigned subtraction from wrapping.
        const std::size_t fit =
            (kPieceSize - std::min(m_used, kPieceSize) + lineChars - 1) / lineChars;
        const std::size_t lines =
            std::min(bytes.size() / kBytesPerLine, std::max<std::size_t>(fit, 1));
        m_used = static_cast<std::size_t>(base64::encodeLines(m_out.data() + m_used, bytes.data(),
                                                              lines, kBytesPerLine, m_lineEnd) -
                                          m_out.data());
        bytes.remove_prefix(lines * kBytesPerLine);
        if (m_used >= kPieceSize) {
            m_put({m_out.data(), m_used});
            m_used = 0;
        }
    }
    // Fewer than kBytesPerLine bytes are left, and m_partial is empty by now, so nothing waiting
    // is overwritten.
    std::memcpy(m_partial, bytes.data(), bytes.size());
    m_partialSize = bytes.size();
}

// Call it once, after the last add(): the checksum and the BEGIN line are not started anew.
void TArmorWriter::finish() {
    if (m_partialSize > 0) {
        line(m_partial, m_partialSize);
        m_partialSize = 0;
    }
    const std::uint32_t crc = crc24::Value(m_crc);
    // High byte first: 0xB704CE becomes B7 04 CE, written as "=twTO". Three bytes fill one quad,
    // so no padding follows.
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
    // An upper bound for either kind: 5 for "=" and its quad, and three line ends beyond the data
    // lines for BEGIN, checksum and END.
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

}  // namespace textblock
