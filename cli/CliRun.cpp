#include "cli/CliRun.h"

#include "cipher/Cipher.h"
#include "cli/TextMode.h"
#include "textblock/TextBlock.h"
#include "ui/CommandError.h"
#include "ui/Refusals.h"

namespace tarnwort::cli {

namespace {

// Gives the memory back at once (assigning an empty string would keep the capacity).
void release(std::string& s) {
    std::string().swap(s);
}

std::string encrypt(const TCliOptions& o, std::string input, std::string_view key) {
    std::string plain = o.binary ? std::move(input) : BytesFromUtf8(input);
    release(input);  // the input goes before the cipher text comes
    const std::int32_t n = TextLength(plain.size());
    RefuseEmptyKey(plain, key);
    RefuseLossyByte(plain, n, key);
    std::string cipherText = cipher::Encrypt(plain, key);
    release(plain);
    if (o.raw) {
        return cipherText;
    }
    return o.shown ? Utf8FromBytes(cipherText) : textblock::Write(cipherText, "\n");
}

std::string cipherBytesOf(const TCliOptions& o, std::string input) {
    if (o.raw) {
        return input;
    }
    if (o.shown) {
        return BytesFromUtf8(input);
    }
    std::optional<std::string> block = textblock::Read(input);
    if (!block) {
        throw TCommandError("Die Eingabe enthält keinen Textblock (" +
                            std::string(textblock::kBeginLine) + ").");
    }
    return std::move(*block);
}

std::string decrypt(const TCliOptions& o, std::string input, std::string_view key) {
    std::string cipherText = cipherBytesOf(o, std::move(input));
    TextLength(cipherText.size());
    RefuseEmptyKey(cipherText, key);
    std::string plain = cipher::Decrypt(cipherText, key);
    release(cipherText);
    return o.binary ? plain : Utf8FromBytes(plain);
}

}  // namespace

std::string KeyBytes(const TCliOptions& options, std::string_view keyInput) {
    return options.binary ? std::string(keyInput) : BytesFromUtf8(keyInput);
}

std::string RunCli(const TCliOptions& options, std::string input, std::string_view key) {
    return options.encrypt ? encrypt(options, std::move(input), key)
                           : decrypt(options, std::move(input), key);
}

}  // namespace tarnwort::cli
