#include "cli/CliRun.h"

#include "app/CipherSource.h"
#include "app/Commands.h"
#include "app/Refusals.h"
#include "app/Sealing.h"
#include "app/Streams.h"
#include "secret/Secret.h"
#include "text/CommandError.h"
#include "text/Utf8Text.h"

#include <algorithm>

namespace tarnwort::cli {

namespace {

using utf8text::BytesFromUtf8;
using utf8text::KeyBytesFromUtf8;
using utf8text::ShownUtf8;

// Gives the memory back at once (assigning an empty string would keep the capacity).
void release(std::string& s) {
    std::string().swap(s);
}

// The cipher's small pieces gathered into pieces of the writers' size, for few system calls.
class TGathered {
  public:
    static constexpr std::size_t kPieceSize = 1 << 17;
    explicit TGathered(const TPut& put) : m_put(put) { m_out.reserve(kPieceSize); }
    void add(std::string_view bytes) {
        if (m_out.size() + bytes.size() > kPieceSize) {
            finish();
        }
        m_out.append(bytes);
    }
    void finish() {
        if (!m_out.empty()) {
            m_put(m_out);
            m_out.clear();
        }
    }

  private:
    const TPut& m_put;
    std::string m_out;
};

// Runs the cipher over a checked text (one that it takes) into a writer, a piece at a time,
// and finishes the writer.
template <bool Encrypting, class Writer>
void cipherInto(std::string_view text, std::string_view key, Writer& out) {
    TextPieces<Encrypting>(text, static_cast<std::int32_t>(text.size()), key,
                           [&out](const unsigned char* piece, std::size_t count) {
                               out.add({reinterpret_cast<const char*>(piece), count});
                           });
    out.finish();
}

// The same over a plain text that is read again as the cipher asks for it.
template <class Writer>
void encryptInto(const utf8text::TUtf8Bytes& bytes, std::string_view key, Writer& out) {
    TextPiecesFrom<true>(
        static_cast<std::int32_t>(bytes.size()), key,
        [&bytes](std::size_t first, std::size_t count, const auto& take) {
            bytes.read(first, count, [&take](std::string_view piece) {
                take(reinterpret_cast<const unsigned char*>(piece.data()), piece.size());
            });
        },
        [&out](const unsigned char* piece, std::size_t count) {
            out.add({reinterpret_cast<const char*>(piece), count});
        });
    out.finish();
}

// An output made whole before it is written.
class TWholeOutput final : public TCliOutput {
  public:
    explicit TWholeOutput(std::string text) : m_text(std::move(text)) {}
    void write(const TPut& put) const override { put(m_text); }

  private:
    std::string m_text;
};

// The cipher text of a checked plain text, written as the cipher makes it: as it is, or in the
// simple block. It is never held whole.
class TEncrypted final : public TCliOutput {
  public:
    TEncrypted(TInput plain, std::string_view key, bool raw)
        : m_plain(std::move(plain)), m_key(key), m_raw(raw) {}
    void write(const TPut& put) const override {
        if (m_raw) {
            TGathered out(put);
            cipherInto<true>(m_plain.view(), m_key, out);
        } else {
            TBlockWriter out(TBlockKind::Simple, "\n", put);
            cipherInto<true>(m_plain.view(), m_key, out);
        }
    }

  private:
    TInput m_plain;
    std::string_view m_key;
    bool m_raw;
};

// The same for a UTF-8 text, whose bytes are never held at all: the text is read once to check
// and measure it, and once more as the cipher takes it.
class TEncryptedText final : public TCliOutput {
  public:
    TEncryptedText(TInput text, std::string_view key, bool raw)
        : m_text(std::move(text)), m_bytes(m_text.view()), m_key(key), m_raw(raw) {}
    const utf8text::TUtf8Bytes& bytes() const { return m_bytes; }
    // The text back, for another way; this is of no use after.
    TInput giveBack() { return std::move(m_text); }
    void write(const TPut& put) const override {
        if (m_raw) {
            TGathered out(put);
            encryptInto(m_bytes, m_key, out);
        } else {
            TBlockWriter out(TBlockKind::Simple, "\n", put);
            encryptInto(m_bytes, m_key, out);
        }
    }

  private:
    TInput m_text;
    utf8text::TUtf8Bytes m_bytes;
    std::string_view m_key;
    bool m_raw;
};

// A block around bytes held whole (the sealed block's).
class TArmored final : public TCliOutput {
  public:
    TArmored(std::string bytes, TBlockKind kind) : m_bytes(std::move(bytes)), m_kind(kind) {}
    void write(const TPut& put) const override {
        TBlockWriter block(m_kind, "\n", put);
        block.add(m_bytes);
        block.finish();
    }

  private:
    std::string m_bytes;
    TBlockKind m_kind;
};

// The plain text of a cipher text, written as the cipher makes it: as bytes, or as UTF-8.
class TDecrypted final : public TCliOutput {
  public:
    // The source may read from the input where it stands, which this then keeps.
    TDecrypted(TInput standing, std::unique_ptr<TCipherSource> source, std::string_view key,
               bool binary, bool toTerminal)
        : m_standing(std::move(standing)),
          m_source(std::move(source)),
          m_key(key),
          m_binary(binary),
          m_toTerminal(toTerminal) {
        m_source->open(key);
    }
    std::size_t size() const { return m_source->size(); }
    std::string notice() const override { return m_source->notice(); }

    void write(const TPut& put) const override {
        if (m_binary) {
            TGathered out(put);
            decryptInto(out);
        } else {
            utf8text::TPlainUtf8Writer out(m_toTerminal, put);
            decryptInto(out);
        }
    }

  private:
    template <class Writer>
    void decryptInto(Writer& out) const {
        TextPiecesFrom<false>(
            static_cast<std::int32_t>(m_source->size()), m_key,
            [this](std::size_t first, std::size_t count, const auto& take) {
                m_source->read(first, count, [&take](std::string_view piece) {
                    take(reinterpret_cast<const unsigned char*>(piece.data()), piece.size());
                });
            },
            [&out](const unsigned char* piece, std::size_t count) {
                out.add({reinterpret_cast<const char*>(piece), count});
            });
        out.finish();
    }

    TInput m_standing;
    std::unique_ptr<TCipherSource> m_source;  // wipes a sealed block's opened bytes
    std::string_view m_key;
    bool m_binary;
    bool m_toTerminal;
};

// The checks of every front before encrypting; nothing to encrypt changes nothing here either:
// no output file is written, and the user is told.
std::int32_t checkPlainText(std::size_t bytes, std::string_view key, std::uint64_t longest) {
    const std::optional<std::int32_t> n = CheckPlainText(bytes, key, longest);
    if (!n) {
        throw TCommandError(TReason::NothingToEncrypt);
    }
    return *n;
}

std::unique_ptr<TCliOutput> encrypt(const TCliOptions& o, TInput input, std::string_view key) {
    const bool streamed = o.raw || o.unsealed;
    if (streamed && !o.binary) {
        auto output = std::make_unique<TEncryptedText>(std::move(input), key, o.raw);
        const utf8text::TUtf8Bytes& bytes = output->bytes();
        checkPlainText(bytes.size(), key, o.longest);
        if (!bytes.holdsZeroOr255()) {
            return output;
        }
        // A 0 or a 255 may be lost under this key: the bytes whole, where its place is found.
        input = output->giveBack();
    }
    std::string cipherText;
    {
        // Bytes of their own, so that the checks and the cipher read the same ones even where
        // another program changes the file meanwhile.
        TInput plain =
            TInput(o.binary ? std::move(input).take() : BytesFromUtf8(std::move(input).take()));
        const std::string_view bytes = plain.view();
        RefuseLossyByte(bytes, checkPlainText(bytes.size(), key, o.longest), key,
                        o.binary ? TPlaceStyle::ByteOffset : TPlaceStyle::LineAndColumn);
        if (streamed) {
            return std::make_unique<TEncrypted>(std::move(plain), key, o.raw);
        }
        // The shown form and the sealed block need the cipher text whole; the plain text goes
        // before the block is made.
        cipherText = CipherTextOf(bytes, key);
    }
    if (o.shown) {
        return std::make_unique<TWholeOutput>(ShownUtf8(cipherText));
    }
    std::string sealed = SealedBytes(cipherText, key);
    release(cipherText);
    return std::make_unique<TArmored>(std::move(sealed), TBlockKind::Sealed);
}

std::unique_ptr<TCliOutput> decrypt(const TCliOptions& o, TInput input, std::string_view key) {
    if (input.view().empty()) {
        throw TCommandError(TReason::NothingToDecrypt);
    }
    const TLookFor lookFor = o.raw || o.shown ? TLookFor::CipherTextOnly
                             : o.sealedOnly   ? TLookFor::SealedBlockOnly
                                              : TLookFor::BlockOnly;
    std::unique_ptr<TCipherSource> source;
    if (input.mapped() && lookFor != TLookFor::CipherTextOnly) {
        // A file's block is read where the file stands, never copied.
        source = std::make_unique<TCipherSource>(input.view(), lookFor);
    } else {
        source = std::make_unique<TCipherSource>(
            std::move(input).take(), lookFor, [&o](std::string&& cipherText) {
                return o.shown ? BytesFromUtf8(std::move(cipherText)) : std::move(cipherText);
            });
    }
    auto output = std::make_unique<TDecrypted>(std::move(input), std::move(source), key, o.binary,
                                               o.toTerminal);
    TextLength(output->size(), o.longest);
    if (output->size() > 0) {
        RefuseEmptyKey(key);
    }
    return output;
}

}  // namespace

std::string KeyBytes(const TCliOptions& options, std::string_view keyInput, bool fromFile) {
    return options.binary ? std::string(keyInput) : KeyBytesFromUtf8(keyInput, fromFile);
}

std::uint64_t MaxInputBytes(const TCliOptions& o) {
    const std::uint64_t longest = std::min(o.longest, kMaxTextLength);
    const bool bytes = o.encrypt ? o.binary : o.raw;
    const bool blockIn = !o.encrypt && !o.raw && !o.shown;
    // A character takes at most 3 bytes of UTF-8; a block carries 3 bytes in 4 characters,
    // with line ends and quoting around them.
    return bytes ? longest : blockIn ? 4 * longest : 3 * longest;
}

std::unique_ptr<TCliOutput> RunCli(const TCliOptions& options, TInput input, std::string_view key) {
    return options.encrypt ? encrypt(options, std::move(input), key)
                           : decrypt(options, std::move(input), key);
}

}  // namespace tarnwort::cli
