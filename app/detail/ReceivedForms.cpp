#include "app/detail/ReceivedForms.h"

#include "text/Utf8.h"

#include <array>
#include <cstdint>
#include <optional>

namespace tarnwort::detail {

namespace {

constexpr std::string_view kBeginMark = "-----BEGIN TARNWORT";
constexpr std::string_view kEndMark = "-----END TARNWORT";
constexpr std::string_view kDashes = "-----";

// The length of the blank that starts at i, 0 for none: a space, a tab, a no-break space (as
// Windows-1252's byte or in UTF-8), or one of Unicode's other spaces in UTF-8 (U+2000..U+200B,
// U+202F, U+205F, U+3000, U+FEFF), as chats and word processors indent with them.
std::size_t blankAt(std::string_view s, std::size_t i) {
    const auto b = [&](std::size_t k) {
        return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0u;
    };
    const unsigned c = b(0);
    if (c == ' ' || c == '\t' || c == 0xA0 || c == '\f' || c == '\v') {
        return 1;
    }
    if (c == 0xC2 && b(1) == 0xA0) {
        return 2;
    }
    if (c == 0xE2 && b(1) == 0x80 && (b(2) <= 0x8B || b(2) == 0xAF) && b(2) >= 0x80) {
        return 3;
    }
    if ((c == 0xE2 && b(1) == 0x81 && b(2) == 0x9F) ||
        (c == 0xE3 && b(1) == 0x80 && b(2) == 0x80) ||
        (c == 0xEF && b(1) == 0xBB && b(2) == 0xBF)) {
        return 3;
    }
    return 0;
}

// The length of the blank that ends at end, 0 for none; the longest first, so that UTF-8's
// no-break space is not taken for Windows-1252's.
std::size_t blankBefore(std::string_view s, std::size_t end) {
    for (std::size_t length = std::min<std::size_t>(3, end); length >= 1; --length) {
        if (blankAt(s, end - length) == length) {
            return length;
        }
    }
    return 0;
}

// A line without its quoting, indentation and trailing blanks.
std::string_view unquoted(std::string_view line) {
    std::size_t i = 0;
    for (;;) {
        if (const std::size_t blank = blankAt(line, i); blank > 0) {
            i += blank;
        } else if (i < line.size() && (line[i] == '>' || line[i] == '|')) {
            ++i;
        } else {
            break;
        }
    }
    std::size_t end = line.size();
    while (end > i) {
        const std::size_t blank = blankBefore(line, end);
        if (blank == 0) {
            break;
        }
        end -= blank;
    }
    return line.substr(i, end - i);
}

// The BEGIN and END lines of a line, one after the other: where each starts, and where it ends
// (after its closing dashes, or behind its words where it has none). Each search goes on from
// where it last stopped, so that a line of many marks is looked at once.
struct TMark {
    std::size_t start;
    std::size_t end;
};
class TMarks {
  public:
    explicit TMarks(std::string_view line)
        : m_line(line), m_begin(line.find(kBeginMark)), m_end(line.find(kEndMark)) {}

    std::optional<TMark> next(std::size_t from) {
        if (m_begin < from) {
            m_begin = m_line.find(kBeginMark, from);
        }
        if (m_end < from) {
            m_end = m_line.find(kEndMark, from);
        }
        const std::size_t start = std::min(m_begin, m_end);
        if (start == std::string_view::npos) {
            return std::nullopt;
        }
        const std::size_t words = start + (start == m_begin ? kBeginMark : kEndMark).size();
        // The words of such a line stand close behind its mark: "TARNWORT VERSIEGELT".
        const std::size_t closing =
            m_line.substr(0, std::min(m_line.size(), words + 16 + 5)).find(kDashes, words);
        return TMark{start, closing == std::string_view::npos ? words : closing + kDashes.size()};
    }

  private:
    std::string_view m_line;
    std::size_t m_begin;
    std::size_t m_end;
};

// A line with its BEGIN and END lines set on lines of their own.
void appendSplit(std::string& out, std::string_view line) {
    TMarks marks(line);
    std::size_t from = 0;
    while (const std::optional<TMark> mark = marks.next(from)) {
        const std::string_view before = unquoted(line.substr(from, mark->start - from));
        if (!before.empty()) {
            out.append(before).push_back('\n');
        }
        out.append(line.substr(mark->start, mark->end - mark->start)).push_back('\n');
        from = mark->end;
    }
    const std::string_view rest = unquoted(line.substr(from));
    if (!rest.empty() || from == 0) {
        out.append(rest).push_back('\n');
    }
}

bool looksLikeHtml(std::string_view text) {
    for (const std::string_view tag :
         {"<br", "<BR", "<p>", "<P>", "<div", "<DIV", "&gt;", "&lt;", "&nbsp;", "&#", "</"}) {
        if (text.find(tag) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether the tag's name (after "<" and an optional "/") is one that breaks a line.
bool breaksLine(std::string_view tag) {
    std::size_t i = !tag.empty() && tag[0] == '/' ? 1 : 0;
    std::string name;
    while (i < tag.size() && name.size() < 12 &&
           ((tag[i] >= 'a' && tag[i] <= 'z') || (tag[i] >= 'A' && tag[i] <= 'Z') ||
            (tag[i] >= '0' && tag[i] <= '9'))) {
        name.push_back(lower(tag[i++]));
    }
    for (const std::string_view breaking :
         {"br", "p", "div", "blockquote", "pre", "tr", "li", "ul", "ol", "table", "h1", "h2", "h3",
          "h4", "h5", "h6", "hr", "body", "html"}) {
        if (name == breaking) {
            return true;
        }
    }
    return false;
}

// The character that a reference (after "&", up to ";") stands for; nullopt for one unknown.
std::optional<std::uint32_t> referenced(std::string_view ref) {
    if (ref.size() > 1 && ref[0] == '#') {
        const bool hex = ref[1] == 'x' || ref[1] == 'X';
        std::uint32_t value = 0;
        std::size_t digits = 0;
        for (std::size_t i = hex ? 2 : 1; i < ref.size(); ++i, ++digits) {
            const int d =
                hex ? hexValue(ref[i]) : (ref[i] >= '0' && ref[i] <= '9' ? ref[i] - '0' : -1);
            if (d < 0 || digits > 7) {
                return std::nullopt;
            }
            value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
        }
        return digits > 0 ? std::optional<std::uint32_t>(value) : std::nullopt;
    }
    struct TNamed {
        std::string_view name;
        std::uint32_t value;
    };
    static constexpr std::array<TNamed, 7> kNamed{{{"gt", '>'},
                                                   {"lt", '<'},
                                                   {"amp", '&'},
                                                   {"quot", '"'},
                                                   {"apos", '\''},
                                                   {"nbsp", 0xA0},
                                                   {"equals", '='}}};
    for (const TNamed& named : kNamed) {
        if (ref == named.name) {
            return named.value;
        }
    }
    return std::nullopt;
}

}  // namespace

bool HoldsBeginMark(std::string_view text) {
    return text.find(kBeginMark) != std::string_view::npos;
}

bool HoldsBlockMark(std::string_view text) {
    return HoldsBeginMark(text) || text.find(kEndMark) != std::string_view::npos;
}

std::string FromHtml(std::string_view html) {
    std::string out;
    out.reserve(html.size());
    for (std::size_t i = 0; i < html.size();) {
        const char c = html[i];
        if (c == '<') {
            const std::size_t close = html.find('>', i + 1);
            if (close == std::string_view::npos) {
                break;  // a tag cut off: nothing after it is text
            }
            const std::string_view tag = html.substr(i + 1, close - i - 1);
            if (tag.starts_with("!--")) {
                const std::size_t end = html.find("-->", i + 4);
                i = end == std::string_view::npos ? html.size() : end + 3;
                continue;
            }
            if (breaksLine(tag)) {
                out.push_back('\n');
            }
            i = close + 1;
        } else if (c == '&') {
            const std::size_t semicolon = html.find(';', i + 1);
            const std::optional<std::uint32_t> ch =
                semicolon != std::string_view::npos && semicolon - i <= 10
                    ? referenced(html.substr(i + 1, semicolon - i - 1))
                    : std::nullopt;
            if (ch) {
                // A number past Unicode's last character stands for none.
                utf8::append(out, *ch <= 0x10FFFF ? char32_t(*ch) : char32_t(0xFFFD));
                i = semicolon + 1;
            } else {
                out.push_back(c);
                ++i;
            }
        } else {
            out.push_back(c);
            ++i;
        }
    }
    return out;
}

bool LooksQuotedPrintable(std::string_view text) {
    return text.find("=3D") != std::string_view::npos ||
           text.find("=\n") != std::string_view::npos ||
           text.find("=\r\n") != std::string_view::npos;
}

bool EndsQuotedPrintable(std::string_view text) {
    const std::size_t end = text.rfind(kEndMark);
    if (end == std::string_view::npos) {
        return false;
    }
    const std::size_t from = end > 100 ? end - 100 : 0;
    return text.substr(from, end - from).find("=3D") != std::string_view::npos;
}

std::string FromQuotedPrintable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '=') {
            out.push_back(text[i]);
            continue;
        }
        // A soft line break: "=", perhaps blanks a writer left, and the line end.
        std::size_t j = i + 1;
        while (j < text.size() && (text[j] == ' ' || text[j] == '\t')) {
            ++j;
        }
        if (j < text.size() && (text[j] == '\n' || text[j] == '\r')) {
            i = j + (text[j] == '\r' && j + 1 < text.size() && text[j + 1] == '\n' ? 1 : 0);
            continue;
        }
        if (j == text.size()) {
            break;
        }
        const int high = i + 2 < text.size() ? hexValue(text[i + 1]) : -1;
        const int low = high >= 0 ? hexValue(text[i + 2]) : -1;
        if (low >= 0) {
            out.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else {
            out.push_back('=');  // not an encoding: kept, as readers do
        }
    }
    return out;
}

std::string UndoMailForms(std::string_view text) {
    std::string html;
    if (looksLikeHtml(text)) {
        html = FromHtml(text);
        text = html;
    }
    std::string out;
    out.reserve(text.size() + 64);
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find_first_of("\r\n", start);
        end = end == std::string_view::npos ? text.size() : end;
        appendSplit(out, text.substr(start, end - start));
        if (end == text.size()) {
            break;
        }
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    return out;
}

}  // namespace tarnwort::detail
