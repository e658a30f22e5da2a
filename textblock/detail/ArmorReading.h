// How a block's armor is read, shared by the readings of a text held in memory and of a text
// read where it stands: its lines walked, their characters decoded as they are collected, the
// CRC run along. Only the text block's own files include this.
#pragma once

#include "textblock/Base64.h"
#include "textblock/Crc24.h"
#include "textblock/TextBlock.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace textblock::detail {

[[noreturn]] void damaged(tarnwort::TReason why);

// The characters that wait for the rest of their quad at the start of a line (0 to 3 of them).
struct TPending {
    char chars[4] = {};
    std::size_t size = 0;
};

// Decodes the armor's characters as they are collected: every quad without "=" at once, 3
// bytes for 4 characters. From the first "=" on, the characters wait in a tail, which holds the
// padding and the checksum. The CRC runs along.
//
// The bytes go to storage that the caller gives, which then holds them all: so that the bytes
// never overtake what is still to be read where the storage is the text itself. Or they go to a
// room of a few KiB that is handed on whenever it is full (and at the end), so that a large
// block is never held at all; the CRC may then be left out, for a block read a second time.
class TArmorDecoder {
  public:
    using THandOn = std::function<void(std::string_view)>;

    explicit TArmorDecoder(char* storage)
        : m_start(reinterpret_cast<unsigned char*>(storage)), m_to(m_start), m_crcDone(m_start) {}
    TArmorDecoder(unsigned char* room, std::size_t roomSize, THandOn handOn, bool withCrc,
                  const TPending& pending = {})
        : m_start(room),
          m_to(room),
          m_crcDone(room),
          m_end(room + roomSize),
          m_handOn(std::move(handOn)),
          m_withCrc(withCrc) {
        std::memcpy(m_pending, pending.chars, sizeof m_pending);
        m_pendingSize = pending.size;
    }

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
        catchUp();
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
        catchUp();
        return taken;
    }

    // Decodes lines of width characters, each followed by lineBreak, as long as each is whole
    // quads (where nothing waits), up to `lines` of them; gives the lines decoded, and in taken
    // the characters decoded of the line after them (see base64::decodeLines).
    std::size_t addLines(const char* from, std::size_t width, std::string_view lineBreak,
                         std::size_t lines, std::size_t& taken) {
        taken = 0;
        if (!m_tail.empty() || m_pendingSize > 0) {
            return 0;
        }
        const std::size_t bytes = width / 4 * 3;
        const std::size_t stride = width + lineBreak.size();
        // In pieces of lines whose bytes stay in the cache for the CRC, and fit a room.
        const std::size_t most = std::max<std::size_t>(1, (1 << 16) / bytes);
        std::size_t done = 0;
        while (done < lines) {
            if (m_end != nullptr && static_cast<std::size_t>(m_end - m_to) < bytes) {
                catchUp(0);
            }
            const std::size_t room =
                m_end == nullptr ? most : static_cast<std::size_t>(m_end - m_to) / bytes;
            const std::size_t some = std::min({lines - done, most, room});
            const std::size_t whole =
                base64::decodeLines(m_to, from + done * stride, width, lineBreak, some, taken);
            m_to += whole * bytes + taken / 4 * 3;
            done += whole;
            catchUp();
            if (whole < some) {
                break;
            }
        }
        return done;
    }

    // What waits for the rest of its quad; nothing once the tail has begun.
    std::optional<TPending> pending() const {
        if (!m_tail.empty()) {
            return std::nullopt;
        }
        TPending pending;
        std::memcpy(pending.chars, m_pending, sizeof m_pending);
        pending.size = m_pendingSize;
        return pending;
    }

    // The bytes decoded so far, those before the tail.
    std::size_t decoded() const { return m_handed + static_cast<std::size_t>(m_to - m_start); }

    // Hands on what the room holds.
    void flush() { catchUp(0); }

    // The length of the bytes (which stand at the storage's start, or have all been handed on);
    // throws TBlockError for a block whose checksum or padding is wrong. tailBytes are the bytes
    // of the tail: the last ones, after those of the quads decoded as they came.
    std::size_t finish(std::string* tailBytes = nullptr) {
        std::string tail =
            m_tail.empty() ? std::string(m_pending, m_pendingSize) : std::move(m_tail);
        // The checksum: "=" and four characters at the end, after the body and its padding. The
        // quads decoded before the tail hold no "=".
        if (tail.size() < 5 || tail[tail.size() - 5] != '=' ||
            tail.find('=', tail.size() - 4) != std::string::npos) {
            damaged(tarnwort::TReason::ChecksumMissing);
        }
        std::string crc = tail.substr(tail.size() - 4);
        const bool crcReadable = base64::decodeInPlace(crc) && crc.size() == 3;
        tail.resize(tail.size() - 5);
        if (!base64::decodeInPlace(tail)) {  // strict: "=" only as the padding at the end
            damaged(tarnwort::TReason::WrongPadding);
        }
        if (!crcReadable) {
            damaged(tarnwort::TReason::ChecksumUnreadable);
        }
        if (m_end != nullptr && static_cast<std::size_t>(m_end - m_to) < tail.size()) {
            catchUp(0);
        }
        std::memcpy(m_to, tail.data(), tail.size());
        m_to += tail.size();
        catchUp(0);
        const std::uint32_t actual = crc24::Value(m_crc);
        const std::uint32_t expected =
            (static_cast<std::uint32_t>(static_cast<unsigned char>(crc[0])) << 16) |
            (static_cast<std::uint32_t>(static_cast<unsigned char>(crc[1])) << 8) |
            static_cast<unsigned char>(crc[2]);
        if (actual != expected) {
            damaged(tarnwort::TReason::ChecksumWrong);
        }
        if (tailBytes != nullptr) {
            *tailBytes = std::move(tail);
        }
        return decoded();
    }

  private:
    // Decodes four characters; false for a quad that holds "=".
    bool quad(const char* c) {
        if (m_end != nullptr && m_end - m_to < 3) {
            catchUp(0);
        }
        if (!base64::decodeQuad(c, m_to)) {
            return false;
        }
        m_to += 3;
        return true;
    }

    // Decodes whole quads up to the first that is not four characters of the alphabet; gives the
    // characters taken. A room is handed on each time it is full.
    std::size_t quads(const char* run, std::size_t count) {
        std::size_t taken = 0;
        for (;;) {
            const std::size_t fits =
                m_end == nullptr
                    ? count - taken
                    : std::min(count - taken, static_cast<std::size_t>(m_end - m_to) / 3 * 4);
            const std::size_t some = base64::decodeQuads(m_to, run + taken, fits);
            m_to += some / 4 * 3;
            taken += some;
            if (m_end == nullptr || some < fits || taken == count) {
                return taken;
            }
            catchUp(0);
        }
    }

    // The CRC over the bytes written since it last ran, once there are at least `least` of them:
    // in pieces that are still in the cache, and not in a call for every line. A room's bytes
    // are handed on with it.
    void catchUp(std::size_t least = 1 << 16) {
        const auto done = static_cast<std::size_t>(m_to - m_crcDone);
        if (done < least || done == 0) {
            return;
        }
        if (m_withCrc) {
            m_crc = crc24::Add(m_crc, {reinterpret_cast<const char*>(m_crcDone), done});
        }
        m_crcDone = m_to;
        if (m_end != nullptr) {
            m_handOn({reinterpret_cast<const char*>(m_start), done});
            m_handed += done;
            m_to = m_start;
            m_crcDone = m_start;
        }
    }

    unsigned char* m_start;
    unsigned char* m_to;
    const unsigned char* m_crcDone;  // the bytes before it are in m_crc
    unsigned char* m_end = nullptr;  // a room's end; none for storage that holds every byte
    THandOn m_handOn;
    bool m_withCrc = true;
    std::size_t m_handed = 0;
    char m_pending[4] = {};
    std::size_t m_pendingSize = 0;
    std::string m_tail;
    std::uint32_t m_crc = crc24::kStart;
};

struct TBeginLine {
    TKind kind;
    std::size_t end;  // where its line break (or the text) begins
};

// The first BEGIN line at or after from, which is a line start or the line break before one.
std::optional<TBeginLine> beginLineFrom(std::string_view text, std::size_t from);
// The blocks whose BEGIN line stands at or after from.
std::size_t blocksFrom(std::string_view text, std::size_t from);

// The lines of a block's armor, from the one after its BEGIN line (or from any line start of
// it, for a block read again), handed to a decoder one at a time, whole runs of characters at
// a time, up to its END line.
class TArmorLines {
  public:
    TArmorLines(std::string_view text, const TBeginLine& begin);
    TArmorLines(std::string_view text, TKind kind, std::size_t lineStart);

    // Hands the next line to the decoder, and the lines after it that start before `until` and
    // are as wide as the last one and nothing but quads; false after the END line, and at the
    // text's end. Throws TBlockError for a character outside Base64.
    bool next(TArmorDecoder& decoder, std::size_t until = 0);
    bool ended() const { return m_ended; }
    // Where the next line begins (one past the text's end after a last line without a break).
    std::size_t pos() const { return m_pos; }
    // Where the line after the END line begins.
    std::size_t end() const { return std::min(m_pos, m_text.size()); }
    [[noreturn]] void refuseUnended() const;

  private:
    bool nextLine(std::string_view& line, std::size_t skip);

    std::string_view m_text;
    std::string_view m_endLine;
    std::size_t m_pos;
    std::size_t m_lineNumber = 0;
    std::size_t m_width = 0;  // of the last line that held nothing but quads
    bool m_ended = false;
};

}  // namespace textblock::detail
