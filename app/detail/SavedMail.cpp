#include "app/detail/SavedMail.h"

#include "app/detail/ReceivedForms.h"
#include "text/Utf8.h"
#include "textblock/Base64.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tarnwort::detail {

namespace {

// The header fields looked at; a mail's header may be long (its Received: lines, signatures),
// but not longer than this.
constexpr std::size_t kMostHeader = 1 << 20;
// Parts inside parts, as deep as a mail program nests them and no deeper.
constexpr int kDeepest = 12;

std::string lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

// One line of the text from pos, without its line end; pos moves past the line end.
std::string_view lineAt(std::string_view text, std::size_t& pos) {
    std::size_t end = text.find('\n', pos);
    end = end == std::string_view::npos ? text.size() : end;
    std::string_view line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    pos = end == text.size() ? end : end + 1;
    return line;
}

// A header field's name, where the line starts one ("Name:"); empty otherwise.
std::string_view fieldName(std::string_view line) {
    const std::size_t colon = line.find(':');
    if (colon == 0 || colon == std::string_view::npos || colon > 76) {
        return {};
    }
    for (std::size_t i = 0; i < colon; ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        if (c <= ' ' || c >= 0x7F) {
            return {};
        }
    }
    return line.substr(0, colon);
}

struct TField {
    std::string name;  // lower case
    std::string value;
};

struct TEntity {
    std::vector<TField> fields;
    std::string_view body;
    bool ended = false;  // the header ended in its empty line

    std::string value(std::string_view name) const {
        for (const TField& f : fields) {
            if (f.name == name) {
                return f.value;
            }
        }
        return {};
    }
};

// The header up to its empty line, unfolded, and the body after it; nullopt where the text
// does not begin with header fields. A field's name is looked for before its line's end, so
// that a long text that is no mail is left at once.
std::optional<TEntity> entityOf(std::string_view text) {
    TEntity entity;
    std::size_t pos = 0;
    // A mailbox file's separator line before the header.
    if (text.starts_with("From ")) {
        lineAt(text, pos);
    }
    while (pos < text.size() && pos < kMostHeader) {
        const bool folded = text[pos] == ' ' || text[pos] == '\t';
        const bool empty = text[pos] == '\n' || text.substr(pos, 2) == "\r\n";
        const std::string_view name =
            folded || empty ? std::string_view() : fieldName(text.substr(pos, 78));
        if (!folded && !empty && name.empty()) {
            return std::nullopt;
        }
        const std::string_view line = lineAt(text, pos);
        if (empty) {
            entity.body = text.substr(pos);
            entity.ended = true;
            return entity;
        }
        if (folded) {
            if (entity.fields.empty()) {
                return std::nullopt;
            }
            entity.fields.back().value.append(" ").append(trimmed(line));
            continue;
        }
        entity.fields.push_back(
            {lowered(name), std::string(trimmed(line.substr(name.size() + 1)))});
    }
    if (entity.fields.empty()) {
        return std::nullopt;
    }
    entity.body = text.substr(pos);  // a header without a body
    return entity;
}

// The type ("text/plain") of a Content-Type value, lower case; text/plain where none is given.
std::string typeOf(const std::string& contentType) {
    const std::string type = lowered(trimmed(contentType.substr(0, contentType.find(';'))));
    return type.empty() ? "text/plain" : type;
}

// A parameter of a header field's value ("boundary", "charset"), quotes taken off.
std::string parameter(const std::string& value, std::string_view name) {
    const std::string low = lowered(value);
    for (std::size_t at = low.find(';'); at != std::string::npos; at = low.find(';', at + 1)) {
        std::size_t i = at + 1;
        while (i < low.size() && (low[i] == ' ' || low[i] == '\t')) {
            ++i;
        }
        if (low.compare(i, name.size(), name) != 0) {
            continue;
        }
        i += name.size();
        while (i < low.size() && low[i] == ' ') {
            ++i;
        }
        if (i >= low.size() || low[i] != '=') {
            continue;
        }
        ++i;
        while (i < low.size() && low[i] == ' ') {
            ++i;
        }
        if (i < value.size() && value[i] == '"') {
            const std::size_t close = value.find('"', i + 1);
            return value.substr(i + 1,
                                close == std::string::npos ? std::string::npos : close - i - 1);
        }
        const std::size_t end = value.find_first_of("; \t", i);
        return value.substr(i, end == std::string::npos ? std::string::npos : end - i);
    }
    return {};
}

// A Base64 body as mail readers take it: line breaks and anything outside the alphabet skipped,
// up to the padding.
std::string fromBase64(std::string_view body) {
    std::string out;
    out.reserve(body.size() / 4 * 3);
    std::uint32_t bits = 0;
    int count = 0;
    for (const char c : body) {
        if (c == '=') {
            break;
        }
        const int v = textblock::base64::valueOf(c);
        if (v < 0) {
            continue;
        }
        bits = (bits << 6) | static_cast<std::uint32_t>(v);
        if (++count == 4) {
            out.push_back(static_cast<char>(bits >> 16));
            out.push_back(static_cast<char>(bits >> 8));
            out.push_back(static_cast<char>(bits));
            bits = 0;
            count = 0;
        }
    }
    if (count >= 2) {
        bits <<= 6 * (4 - count);
        out.push_back(static_cast<char>(bits >> 16));
        if (count == 3) {
            out.push_back(static_cast<char>(bits >> 8));
        }
    }
    return out;
}

// A text in UTF-16 or UTF-32 (width 2 or 4 bytes) as UTF-8; a byte-order mark decides the order
// where the charset leaves it open, else big-endian as RFC 2781 says.
std::string fromWide(std::string_view bytes, std::size_t width, std::optional<bool> little) {
    const auto unit = [&](std::size_t i, bool le) {
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < width; ++k) {
            const auto b = static_cast<unsigned char>(bytes[i + (le ? width - 1 - k : k)]);
            v = (v << 8) | b;
        }
        return v;
    };
    std::size_t i = 0;
    if (!little && bytes.size() >= width) {
        little = unit(0, true) == 0xFEFF;
        if (unit(0, *little) == 0xFEFF) {
            i = width;
        }
    }
    std::string out;
    std::uint32_t high = 0;
    for (; i + width <= bytes.size(); i += width) {
        std::uint32_t c = unit(i, *little);
        if (width == 2 && c >= 0xD800 && c < 0xDC00) {
            high = c;
            continue;
        }
        if (width == 2 && c >= 0xDC00 && c < 0xE000 && high != 0) {
            c = 0x10000 + ((high - 0xD800) << 10) + (c - 0xDC00);
        }
        high = 0;
        utf8::append(out, c <= 0x10FFFF ? char32_t(c) : char32_t(0xFFFD));
    }
    return out;
}

// A leaf part's text as its reader shows it.
std::string leafText(const TEntity& part, const std::string& type) {
    const std::string encoding = lowered(trimmed(part.value("content-transfer-encoding")));
    std::string text = encoding == "base64"             ? fromBase64(part.body)
                       : encoding == "quoted-printable" ? FromQuotedPrintable(part.body)
                                                        : std::string(part.body);
    const std::string charset = lowered(parameter(part.value("content-type"), "charset"));
    if (charset.starts_with("utf-16") || charset.starts_with("utf-32")) {
        const std::size_t width = charset.starts_with("utf-16") ? 2 : 4;
        const std::optional<bool> little = charset.ends_with("le")   ? std::optional<bool>(true)
                                           : charset.ends_with("be") ? std::optional<bool>(false)
                                                                     : std::nullopt;
        text = fromWide(text, width, little);
    }
    return type == "text/html" ? FromHtml(text) : text;
}

void appendTextOf(std::string& out, const TEntity& entity, int depth);

// The parts of a multipart body, each as an entity; the preamble and epilogue are left out.
std::vector<TEntity> partsOf(std::string_view body, const std::string& boundary) {
    std::vector<TEntity> parts;
    const std::string dashes = "--" + boundary;
    std::optional<std::size_t> partStart;
    for (std::size_t pos = 0; pos < body.size();) {
        const std::size_t lineStart = pos;
        const std::string_view line = trimmed(lineAt(body, pos));
        if (!line.starts_with(dashes)) {
            continue;
        }
        const std::string_view after = line.substr(dashes.size());
        if (!after.empty() && after != "--") {
            continue;
        }
        if (partStart) {
            // The line break before the boundary line belongs to it.
            std::size_t end = lineStart;
            if (end > *partStart && body[end - 1] == '\n') {
                --end;
                if (end > *partStart && body[end - 1] == '\r') {
                    --end;
                }
            }
            const std::string_view text = body.substr(*partStart, end - *partStart);
            // A part may begin with its empty line: no fields, all body.
            std::optional<TEntity> part =
                text.starts_with("\n") || text.starts_with("\r\n") ? std::nullopt : entityOf(text);
            if (!part) {
                part = TEntity{};
                part->body = text.substr(text.starts_with("\r\n") ? 2
                                         : text.starts_with("\n") ? 1
                                                                  : 0);
            }
            parts.push_back(std::move(*part));
        }
        if (after == "--") {
            break;
        }
        partStart = pos;
    }
    return parts;
}

void appendTextOf(std::string& out, const TEntity& entity, int depth) {
    const std::string contentType = entity.value("content-type");
    const std::string type = typeOf(contentType);
    if (depth < kDeepest && type.starts_with("multipart/")) {
        const std::string boundary = parameter(contentType, "boundary");
        const std::vector<TEntity> parts = partsOf(entity.body, boundary);
        if (type == "multipart/alternative") {
            // The same text in several forms: the first that holds a block, else the first.
            std::string first;
            for (const TEntity& part : parts) {
                std::string text;
                appendTextOf(text, part, depth + 1);
                if (HoldsBlockMark(text)) {
                    out.append(text).push_back('\n');
                    return;
                }
                if (first.empty()) {
                    first = std::move(text);
                }
            }
            out.append(first).push_back('\n');
            return;
        }
        for (const TEntity& part : parts) {
            appendTextOf(out, part, depth + 1);
        }
        return;
    }
    if (depth < kDeepest && type == "message/rfc822") {
        const std::string inner = leafText(entity, "text/plain");
        if (const std::optional<TEntity> mail = entityOf(inner)) {
            appendTextOf(out, *mail, depth + 1);
            return;
        }
    }
    out.append(leafText(entity, type)).push_back('\n');
}

}  // namespace

bool IsSavedMail(std::string_view text) {
    const std::optional<TEntity> entity = entityOf(text);
    if (!entity || !entity->ended || entity->fields.size() < 2) {
        return false;
    }
    for (const TField& field : entity->fields) {
        for (const std::string_view name :
             {"from", "to", "date", "subject", "message-id", "mime-version", "content-type",
              "received", "return-path"}) {
            if (field.name == name) {
                return true;
            }
        }
    }
    return false;
}

std::string MailText(std::string_view mail) {
    std::string out;
    if (const std::optional<TEntity> entity = entityOf(mail)) {
        appendTextOf(out, *entity, 0);
    }
    return out;
}

}  // namespace tarnwort::detail
