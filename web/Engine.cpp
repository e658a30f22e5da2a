// The page's engine: the application's flow on the page's fields. The fields' texts come and go
// as UTF-8 and are read and shown by the window's field rule (a leading byte-order mark
// skipped, as the window's UTF-8 reading drops it); every rule and every message comes from the
// layers below.
#include "web/Engine.h"

#include "app/CipherSource.h"
#include "app/FailureText.h"
#include "app/Notices.h"
#include "app/Refusals.h"
#include "app/Sealing.h"
#include "cipher/Cipher.h"
#include "secret/Secret.h"
#include "text/CommandError.h"
#include "text/Utf8Text.h"
#include "textblock/TextBlock.h"

#include <exception>
#include <optional>
#include <string>
#include <string_view>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#define TW_EXPORT EMSCRIPTEN_KEEPALIVE
#else
#define TW_EXPORT
#endif

struct TWebResult {
    int kind = kWebRefused;
    std::string field;    // empty unless the destination changes
    std::string message;  // for #meldung (UTF-8)
};

namespace {

using tarnwort::TCipherOrigin;

// The captions of the page's fields, by which the messages name them.
constexpr std::string_view kEingabeCaption = "Eingabe der zu verschlüsselnden Daten";
constexpr std::string_view kAusgabeCaption = "Eingabe der zu entschlüssenden Daten";

// The key derivation takes about a second; the page says so while it runs.
#if defined(__EMSCRIPTEN__)
EM_JS(void, tellDeriving, (), { Module["onDeriving"] && Module["onDeriving"](); });
#else
void tellDeriving() {}
#endif

// The key box's text as the window reads it; the messages name nothing of the key. A line
// break cannot stand in the page's key field: one that reaches the engine is refused as the
// field refuses a pasted one.
secret::TSecret keyOf(std::string_view utf8) {
    if (utf8.find_first_of("\r\n") != std::string_view::npos) {
        throw tarnwort::TCommandError(std::string(tarnwort::kKeyLineBreak));
    }
    return secret::TSecret(tarnwort::utf8text::KeyBytesFromUtf8(utf8, false));
}

std::string withNotice(std::string message, std::string_view notice) {
    if (!notice.empty()) {
        message.append(" ").append(notice);
    }
    return message;
}

TWebResult encrypt(std::string eingabe, std::string_view keyUtf8, bool simple) {
    std::string plain = tarnwort::utf8text::BytesFromUtf8(std::move(eingabe));
    const secret::TSecret key = keyOf(keyUtf8);
    const std::int32_t n = tarnwort::TextLength(plain.size());
    if (plain.empty()) {
        return {kWebNothing, {}, std::string(tarnwort::kNothingToEncrypt)};
    }
    tarnwort::CheckBeforeEncrypt(plain, n, key.view());
    std::string cipherText = cipher::Encrypt(plain, key.view());
    secret::Wipe(plain);
    if (simple) {
        return {kWebSimple, textblock::Write(cipherText),
                "Verschlüsselt: einfacher Textblock (schützt nicht)."};
    }
    const std::string_view warning = tarnwort::ShippedKeyWarning(key.view());
    tellDeriving();
    return {kWebSealed, tarnwort::SealedTextBlock(cipherText, key.view()),
            withNotice("Verschlüsselt: versiegelter Textblock.", warning)};
}

// Whether a text holds a BEGIN line, intact or not.
bool holdsBlock(std::string_view text) {
    try {
        return textblock::Find(text).has_value();
    } catch (const textblock::TBlockError&) {
        return true;
    }
}

TWebResult decrypt(std::string ausgabe, std::string_view eingabe, std::string_view keyUtf8) {
    if (ausgabe.empty()) {
        return {kWebNothing,
                {},
                holdsBlock(eingabe)
                    ? tarnwort::NothingToDecryptBlockIn(kEingabeCaption, kAusgabeCaption)
                    : std::string(tarnwort::kNothingToDecrypt)};
    }
    tarnwort::TCipherSource source(
        std::move(ausgabe), tarnwort::TLookFor::BlockOrCipherText,
        [](std::string&& text) { return tarnwort::utf8text::BytesFromUtf8(std::move(text)); });
    const secret::TSecret key = keyOf(keyUtf8);
    if (source.origin() == TCipherOrigin::SealedBlock) {
        tellDeriving();
    }
    const std::string_view cipherText = source.open(key.view());
    tarnwort::TextLength(cipherText.size());
    tarnwort::RefuseEmptyKey(cipherText, key.view());
    if (cipherText.empty()) {
        return {kWebNothing, {}, std::string(tarnwort::kNothingToDecrypt)};
    }
    std::string plain = cipher::Decrypt(cipherText, key.view());
    const TCipherOrigin origin = source.origin();
    TWebResult result{origin == TCipherOrigin::SealedBlock   ? kWebSealed
                      : origin == TCipherOrigin::SimpleBlock ? kWebSimple
                                                             : kWebRaw,
                      tarnwort::utf8text::ShownUtf8(plain),
                      withNotice(origin == TCipherOrigin::SealedBlock
                                     ? "Entschlüsselt: versiegelter Textblock, unverändert."
                                     : "Entschlüsselt.",
                                 source.notice())};
    secret::Wipe(plain);
    return result;
}

template <class Run>
TWebResult* guarded(Run run) {
    try {
        return new TWebResult(run());
    } catch (...) {
        try {
            return new TWebResult{
                kWebRefused,
                {},
                tarnwort::WithFullStop(tarnwort::FailureText(std::current_exception()))};
        } catch (...) {
            return nullptr;  // no memory even for the message: the worker says so
        }
    }
}

}  // namespace

extern "C" {

TW_EXPORT TWebResult* tw_encrypt(const char* eingabe, int count, const char* key, int keyCount,
                                 int simple) {
    return guarded([&] {
        return encrypt({eingabe, std::size_t(count)}, {key, std::size_t(keyCount)}, simple != 0);
    });
}

TW_EXPORT TWebResult* tw_decrypt(const char* ausgabe, int count, const char* eingabe,
                                 int eingabeCount, const char* key, int keyCount) {
    return guarded([&] {
        return decrypt({ausgabe, std::size_t(count)}, {eingabe, std::size_t(eingabeCount)},
                       {key, std::size_t(keyCount)});
    });
}

TW_EXPORT int tw_kind(const TWebResult* r) {
    return r->kind;
}
TW_EXPORT const char* tw_field(const TWebResult* r) {
    return r->field.data();
}
TW_EXPORT int tw_field_length(const TWebResult* r) {
    return static_cast<int>(r->field.size());
}
TW_EXPORT const char* tw_message(const TWebResult* r) {
    return r->message.data();
}
TW_EXPORT int tw_message_length(const TWebResult* r) {
    return static_cast<int>(r->message.size());
}
TW_EXPORT void tw_free(TWebResult* r) {
    if (r) {
        secret::Wipe(r->field);
        delete r;
    }
}
TW_EXPORT void tw_wipe(void* data, int bytes) {
    secret::WipeBytes(data, std::size_t(bytes));
}
TW_EXPORT const char* tw_key_line_break() {
    return tarnwort::kKeyLineBreak.data();
}
TW_EXPORT int tw_key_line_break_length() {
    return static_cast<int>(tarnwort::kKeyLineBreak.size());
}

}  // extern "C"
