#include "textblock/TextBlock.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <vector>

namespace textblock {

namespace {

constexpr std::uint32_t kCrcInit = 0xB704CE;
constexpr std::uint32_t kCrcPoly = 0x1864CFB;

constexpr std::array<std::uint32_t, 256> kCrcTable = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t b = 0; b < 256; ++b) {
        std::uint32_t crc = b << 16;
        for (int bit = 0; bit < 8; ++bit) {
            crc <<= 1;
            if ((crc & 0x1000000) != 0) {
                crc ^= kCrcPoly;
            }
        }
        table[b] = crc & 0xFFFFFF;
    }
    return table;
}();

std::string toBase64(std::string_view bytes) {
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                      bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1);  // the terminating NUL
    return out;
}

std::optional<std::string> fromBase64(std::string_view text) {
    std::string out(text.size() / 4 * 3 + 3, '\0');
    std::size_t length = 0;
    const char* end = nullptr;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                          text.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size()) {
        return std::nullopt;
    }
    out.resize(length);
    return out;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

bool isBase64(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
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
    std::size_t end = line.size();
    while (end > i && isBlank(line[end - 1])) {
        --end;
    }
    return line.substr(i, end - i);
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
    std::uint32_t crc = kCrcInit;
    for (const char c : bytes) {
        crc = ((crc << 8) ^ kCrcTable[((crc >> 16) ^ static_cast<unsigned char>(c)) & 0xFF]) &
              0xFFFFFF;
    }
    return crc;
}

std::string WriteArmor(std::string_view bytes, TKind kind, std::string_view lineEnd) {
    const std::string body = toBase64(bytes);
    const std::uint32_t crc = Crc24(bytes);
    const char crcBytes[3] = {static_cast<char>(crc >> 16), static_cast<char>(crc >> 8),
                              static_cast<char>(crc)};
    std::string out;
    out.reserve(body.size() + body.size() / 64 * lineEnd.size() + 96);
    out.append(kind == TKind::Sealed ? kSealedBeginLine : kBeginLine).append(lineEnd);
    for (std::size_t i = 0; i < body.size(); i += 64) {
        out.append(body, i, 64).append(lineEnd);
    }
    out.append("=").append(toBase64({crcBytes, 3})).append(lineEnd);
    out.append(kind == TKind::Sealed ? kSealedEndLine : kEndLine).append(lineEnd);
    return out;
}

std::string Write(std::string_view bytes, std::string_view lineEnd) {
    return WriteArmor(bytes, TKind::Simple, lineEnd);
}

std::optional<TBlock> Find(std::string_view text) {
    // The BEGIN line: the first line that holds nothing else (but quoting and blanks). The
    // library's search skips texts without one quickly, large cipher texts among them; each
    // line is looked at once at most, however many markers it holds.
    constexpr std::string_view kMarker = "-----BEGIN TARNWORT";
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
    auto nextLine = [&](std::string_view& line) {
        if (pos > text.size()) {
            return false;
        }
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        line = text.substr(pos, end - pos);
        pos = end + 1;
        if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') {
            ++pos;
        }
        ++lineNumber;
        return true;
    };
    std::string_view line;
    std::string armored;
    armored.reserve(text.size() - std::min(pos, text.size()));
    bool ended = false;
    while (!ended && nextLine(line)) {
        const std::string_view c = content(line);
        if (c == endLine) {
            ended = true;
            continue;
        }
        for (const char ch : c) {
            if (isBlank(ch)) {
                continue;  // a re-wrapped line may carry blanks inside
            }
            if (!isBase64(ch) && ch != '=') {
                throw TBlockError("Der Textblock enthält in Zeile " + std::to_string(lineNumber) +
                                  " ein Zeichen, das es in Base64 nicht gibt.");
            }
            armored.push_back(ch);
        }
    }
    if (!ended) {
        throw TBlockError("Der Textblock ist unvollständig: die Zeile „" + std::string(endLine) +
                          "“ fehlt.");
    }
    // The checksum: "=" and four characters at the end, after the body and its padding.
    if (armored.size() < 5 || armored[armored.size() - 5] != '=' ||
        armored.find('=', armored.size() - 4) != std::string::npos) {
        damaged("Prüfsumme fehlt");
    }
    const std::string_view body = std::string_view(armored).substr(0, armored.size() - 5);
    const std::optional<std::string> crc =
        fromBase64(std::string_view(armored).substr(armored.size() - 4));
    std::optional<std::string> bytes;
    if (body.size() % 4 == 0) {
        bytes = fromBase64(body);  // strict: "=" only as the padding at the end
    }
    if (!bytes) {
        damaged("falsche Auffüllung mit „=“");
    }
    if (!crc || crc->size() != 3) {
        damaged("Prüfsumme unlesbar");
    }
    const std::uint32_t expected =
        (static_cast<std::uint32_t>(static_cast<unsigned char>((*crc)[0])) << 16) |
        (static_cast<std::uint32_t>(static_cast<unsigned char>((*crc)[1])) << 8) |
        static_cast<unsigned char>((*crc)[2]);
    if (Crc24(*bytes) != expected) {
        damaged("Prüfsumme stimmt nicht");
    }
    return TBlock{kind, std::move(*bytes)};
}

std::optional<std::string> Read(std::string_view text) {
    std::optional<TBlock> block = Find(text);
    if (!block) {
        return std::nullopt;
    }
    return std::move(block->bytes);
}

}  // namespace textblock
