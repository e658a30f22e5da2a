#include "text/ShownText.h"

#include "text/CommandError.h"
#include "text/Cp1252.h"
#include "text/Utf8.h"

#include <array>
#include <cstring>

namespace tarnwort::shown {

namespace {

constexpr char16_t kPictureBase = 0x2400;  // U+2400 SYMBOL FOR NULL .. U+241F
constexpr char16_t kPictureDelete = 0x2421;

// How each byte standing on its own is shown.
constexpr std::array<char16_t, 256> kShownTable = [] {
    std::array<char16_t, 256> table = cp1252::kDecodeTable;
    for (int b = 0; b < 0x20; ++b) {
        table[b] = static_cast<char16_t>(kPictureBase + b);
    }
    table['\t'] = u'\t';
    table[0x7F] = kPictureDelete;
    return table;
}();

char16_t showByte(std::uint8_t b) {
    return kShownTable[b];
}

// Hands each shown character of the bytes to emit, in order.
template <class Emit>
void forEachShown(std::string_view bytes, Emit emit) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            emit(u'\n');
            ++i;
        } else {
            emit(showByte(static_cast<std::uint8_t>(bytes[i])));
        }
    }
}

bool isLineBreak(char16_t c) {
    return c == u'\n' || c == 0x2028 || c == 0x2029;
}

[[noreturn]] void refuse(std::u16string_view shown, std::size_t index) {
    TPlace place{1, 1};
    for (std::size_t i = 0; i < index;) {
        if (shown[i] == u'\r' && i + 1 < shown.size() && shown[i + 1] == u'\n') {
            ++i;
        }
        if (isLineBreak(shown[i])) {
            ++i;
            ++place.line;
            place.column = 1;
        } else {
            utf8::nextCodePoint(shown, i);
            ++place.column;
        }
    }
    std::string name;
    std::size_t at = index;
    utf8::append(name, utf8::nextCodePoint(shown, at));
    throw TCommandError(TReason::NotInCp1252,
                        {name, std::to_string(place.line), std::to_string(place.column)});
}

}  // namespace

std::u16string fromBytes(std::string_view bytes) {
    std::u16string shown;
    shown.reserve(bytes.size());
    forEachShown(bytes, [&shown](char16_t c) { shown.push_back(c); });
    return shown;
}

std::string fromBytesUtf8(std::string_view bytes) {
    // Each byte's shown character as UTF-8 (1 to 3 bytes), copied 4 bytes at a time.
    struct TUtf8 {
        char bytes[4];
        std::uint8_t size;
    };
    static constexpr std::array<TUtf8, 256> kUtf8 = [] {
        std::array<TUtf8, 256> table{};
        for (int b = 0; b < 256; ++b) {
            const char32_t c = kShownTable[b];
            TUtf8& t = table[b];
            if (c < 0x80) {
                t = {{static_cast<char>(c)}, 1};
            } else if (c < 0x800) {
                t = {{static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))}, 2};
            } else {
                t = {{static_cast<char>(0xE0 | (c >> 12)),
                      static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                      static_cast<char>(0x80 | (c & 0x3F))},
                     3};
            }
        }
        return table;
    }();
    std::string shown(bytes.size() * 3 + 1, '\0');
    char* out = shown.data();
    const std::size_t n = bytes.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto b = static_cast<std::uint8_t>(bytes[i]);
        if (b == '\r' && i + 1 < n && bytes[i + 1] == '\n') {
            *out++ = '\n';
            ++i;
            continue;
        }
        std::memcpy(out, kUtf8[b].bytes, 4);
        out += kUtf8[b].size;
    }
    shown.resize(static_cast<std::size_t>(out - shown.data()));
    return shown;
}

std::string toBytes(std::u16string_view shown) {
    std::string bytes;
    bytes.reserve(shown.size() + shown.size() / 16);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const char16_t c = shown[i];
        if (c == u'\r' && i + 1 < shown.size() && shown[i + 1] == u'\n') {
            bytes += "\r\n";
            ++i;
        } else if (isLineBreak(c)) {
            bytes += "\r\n";
        } else if (c < 0x20 || c == 0x7F) {
            bytes.push_back(static_cast<char>(c));
        } else if (c >= kPictureBase && c < kPictureBase + 0x20) {
            bytes.push_back(static_cast<char>(c - kPictureBase));
        } else if (c == kPictureDelete) {
            bytes.push_back('\x7F');
        } else if (const auto b = cp1252::encodeChar(c)) {
            bytes.push_back(static_cast<char>(*b));
        } else {
            refuse(shown, i);
        }
    }
    return bytes;
}

std::string charOfByte(std::uint8_t byte) {
    std::string name;
    utf8::append(name, showByte(byte));
    return name;
}

TPlace placeOfByte(std::string_view bytes, std::size_t index) {
    TPlace place{1, 1};
    for (std::size_t i = 0; i < index; ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            ++i;
            ++place.line;
            place.column = 1;
        } else {
            ++place.column;
        }
    }
    return place;
}

}  // namespace tarnwort::shown
