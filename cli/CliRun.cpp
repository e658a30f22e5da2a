#include "cli/CliRun.h"

#include "cipher/Cipher.h"
#include "text/CommandError.h"
#include "text/Refusals.h"
#include "text/Utf8Text.h"
#include "textblock/SealedBlock.h"
#include "textblock/TextBlock.h"

#include <limits>

namespace tarnwort::cli {

namespace {

using utf8text::BytesFromUtf8;
using utf8text::KeyBytesFromUtf8;
using utf8text::PlainUtf8;
using utf8text::ShownUtf8;

// Gives the memory back at once (assigning an empty string would keep the capacity).
void release(std::string& s) {
    std::string().swap(s);
}

std::string encrypt(const TCliOptions& o, std::string input, std::string_view key) {
    std::string plain = o.binary ? std::move(input) : BytesFromUtf8(input);
    release(input);  // the input goes before the cipher text comes
    const std::int32_t n = TextLength(plain.size());
    RefuseEmptyKey(plain, key);
    RefuseLossyByte(plain, n, key, o.binary ? TPlaceStyle::ByteOffset : TPlaceStyle::LineAndColumn);
    std::string cipherText = cipher::Encrypt(plain, key);
    release(plain);
    if (o.raw) {
        return cipherText;
    }
    if (o.shown) {
        return ShownUtf8(cipherText);
    }
    return o.unsealed ? textblock::Write(cipherText, "\n")
                      : textblock::WriteSealed(cipherText, key);
}

std::string cipherBytesOf(const TCliOptions& o, std::string input, std::string_view key) {
    if (o.raw) {
        return input;
    }
    if (o.shown) {
        return BytesFromUtf8(input);
    }
    std::optional<textblock::TBlock> block = textblock::Take(std::move(input));
    if (!block) {
        throw TCommandError("Die Eingabe enthält keinen Textblock (" +
                            std::string(textblock::kBeginLine) + ").");
    }
    if (block->kind == textblock::TKind::Sealed) {
        RefuseEmptyKey(block->bytes, key);
        return textblock::Open(block->bytes, key);
    }
    return std::move(block->bytes);
}

std::string decrypt(const TCliOptions& o, std::string input, std::string_view key) {
    std::string cipherText = cipherBytesOf(o, std::move(input), key);
    TextLength(cipherText.size());
    RefuseEmptyKey(cipherText, key);
    std::string plain = cipher::Decrypt(cipherText, key);
    textblock::Wipe(cipherText);  // it may have come out of a sealed block
    release(cipherText);
    return o.binary ? plain : PlainUtf8(plain, o.toTerminal);
}

}  // namespace

std::string KeyBytes(const TCliOptions& options, std::string_view keyInput, bool fromFile) {
    return options.binary ? std::string(keyInput) : KeyBytesFromUtf8(keyInput, fromFile);
}

std::uint64_t MaxInputBytes(const TCliOptions& o) {
    constexpr std::uint64_t kMaxText = std::numeric_limits<std::int32_t>::max();
    const bool bytes = o.encrypt ? o.binary : o.raw;
    const bool blockIn = !o.encrypt && !o.raw && !o.shown;
    // A character takes at most 3 bytes of UTF-8; a block carries 3 bytes in 4 characters,
    // with line ends and quoting around them.
    return bytes ? kMaxText : blockIn ? 4 * kMaxText : 3 * kMaxText;
}

std::string RunCli(const TCliOptions& options, std::string input, std::string_view key) {
    return options.encrypt ? encrypt(options, std::move(input), key)
                           : decrypt(options, std::move(input), key);
}

}  // namespace tarnwort::cli
