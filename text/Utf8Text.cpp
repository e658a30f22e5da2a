#include "text/Utf8Text.h"

#include "text/CommandError.h"
#include "text/Cp1252.h"
#include "text/detail/Utf8Reading.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace tarnwort::utf8text {

namespace reading {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

TPath FastestPath() {
    static const TPath path = [] {
        for (const TPath lanes : {TPath::Avx512, TPath::Avx2, TPath::Simd128}) {
            if (lanesOf(lanes)) {
                return lanes;
            }
        }
        return TPath::Portable;
    }();
    return path;
}

std::string_view WithoutByteOrderMark(std::string_view utf8) {
    return utf8.starts_with(kByteOrderMark) ? utf8.substr(kByteOrderMark.size()) : utf8;
}

[[noreturn]] void Refuse(const TFailure& failure, std::string_view utf8, std::size_t skipped) {
    if (failure.malformed) {
        throw TCommandError(TReason::InputNotUtf8, {std::to_string(skipped + failure.offset + 1)});
    }
    std::size_t end = failure.offset;
    utf8::decodeAt(utf8, end);
    throw TCommandError(TReason::NotInCp1252,
                        {std::string(utf8.substr(failure.offset, end - failure.offset)),
                         std::to_string(failure.place.line), std::to_string(failure.place.column)});
}

}  // namespace reading

namespace {

using reading::convertBytes;
using reading::FastestPath;
using reading::lanesOf;
using reading::Refuse;
using reading::TFailure;
using reading::WithoutByteOrderMark;

// The number of LF, counted in 8-bit lanes that the compiler widens to the machine's vectors.
std::size_t lineFeedsIn(std::string_view text) {
    constexpr std::size_t kLanes = 32;
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t count = 0;
    std::size_t i = 0;
    while (i + kLanes <= n) {
        std::array<std::uint8_t, kLanes> lanes{};
        // At most 255 rounds, so that no lane overflows.
        const std::size_t rounds = std::min<std::size_t>(255, (n - i) / kLanes);
        for (std::size_t r = 0; r < rounds; ++r, i += kLanes) {
            for (std::size_t k = 0; k < kLanes; ++k) {
                lanes[k] = static_cast<std::uint8_t>(lanes[k] + (s[i + k] == '\n' ? 1 : 0));
            }
        }
        for (const std::uint8_t lane : lanes) {
            count += lane;
        }
    }
    for (; i < n; ++i) {
        count += s[i] == '\n' ? 1 : 0;
    }
    return count;
}

// Appends to a string.
struct TAppendTo {
    std::string& out;
    void put(const char* piece, std::size_t count, const char* /*readTo*/) {
        out.append(piece, count);
    }
};

// Writes the bytes over the UTF-8 that they come from, behind what is still to be read; from
// the first piece that would reach past that (a text of many LF grows), everything goes to a
// string of its own.
class TInPlace {
  public:
    explicit TInPlace(std::string& text) : m_text(text) {}
    void put(const char* piece, std::size_t count, const char* readTo) {
        if (!m_spilled) {
            // Behind the two bytes before the next one read, which are still looked at: the
            // one before for CR LF, both for the lanes, which see there where a character
            // began.
            if (m_text.data() + m_written + count + 2 <= readTo) {
                std::memcpy(m_text.data() + m_written, piece, count);
                m_written += count;
                return;
            }
            m_spilled = true;
            const std::string_view rest(
                readTo, static_cast<std::size_t>(m_text.data() + m_text.size() - readTo));
            m_spill.reserve(m_written + count + rest.size() + lineFeedsIn(rest));
            m_spill.assign(m_text.data(), m_written);
        }
        m_spill.append(piece, count);
    }
    std::string result() {
        if (m_spilled) {
            return std::move(m_spill);
        }
        m_text.resize(m_written);
        return std::move(m_text);
    }

  private:
    std::string& m_text;
    std::size_t m_written = 0;
    bool m_spilled = false;
    std::string m_spill;
};

}  // namespace

std::string BytesFromUtf8(std::string_view utf8) {
    return BytesFromUtf8By(FastestPath(), utf8);
}

bool Available(TPath path) {
    return path == TPath::Portable || lanesOf(path).has_value();
}

std::string BytesFromUtf8By(TPath path, std::string_view utf8) {
    const std::string_view text = WithoutByteOrderMark(utf8);
    // At most one byte for each byte of UTF-8, and one more for each LF: no growth, so no
    // second copy of a large text.
    std::string bytes;
    bytes.reserve(text.size() + lineFeedsIn(text));
    TAppendTo sink{bytes};
    if (const std::optional<TFailure> failure = convertBytes(text, 0, sink, path)) {
        Refuse(*failure, text, utf8.size() - text.size());
    }
    return bytes;
}

std::string BytesFromUtf8(std::string&& utf8) {
    return BytesFromUtf8By(FastestPath(), std::move(utf8));
}

std::string BytesFromUtf8By(TPath path, std::string&& utf8) {
    const std::string_view text = WithoutByteOrderMark(utf8);
    TInPlace sink(utf8);
    // What a failure names is still there: the bytes are written behind what is read.
    if (const std::optional<TFailure> failure = convertBytes(text, 0, sink, path)) {
        Refuse(*failure, text, utf8.size() - text.size());
    }
    return sink.result();
}

std::string KeyBytesFromUtf8(std::string_view utf8, bool fromFile) {
    utf8 = WithoutByteOrderMark(utf8);
    std::string bytes;
    bytes.reserve(utf8.size() + utf8.size() / 32 + 16);  // no growth: no copy of the key left
    TAppendTo sink{bytes};
    const std::optional<TFailure> failure = convertBytes(utf8, 0, sink, FastestPath());
    if (failure && failure->malformed) {
        throw TCommandError(fromFile ? TReason::KeyFileNotUtf8 : TReason::KeyNotUtf8);
    }
    if (failure) {
        RefuseKeyCharacter();
    }
    return bytes;
}

void RefuseKeyCharacter() {
    throw TCommandError(TReason::KeyNotInCp1252);
}

}  // namespace tarnwort::utf8text
