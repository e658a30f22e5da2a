// The page's engine: the application's flow on the page's fields. The fields' texts come and go
// as UTF-8 and are read and shown by the window's field rule (a leading byte-order mark
// skipped, as the window's UTF-8 reading drops it); every rule and every message comes from the
// layers below.
#include "web/Engine.h"

#include "app/Catalogue.h"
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
#include <vector>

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
    std::string next;     // what to do after a refusal
    bool moved = false;   // the block came from Eingabe and goes to Ausgabe
};

namespace {

using tarnwort::TCipherOrigin;

TWebResult answer(int kind, std::string field, std::string message) {
    TWebResult result;
    result.kind = kind;
    result.field = std::move(field);
    result.message = std::move(message);
    return result;
}

// The language of the page, in which every message is given.
tarnwort::TLanguage g_language = tarnwort::TLanguage::German;

std::string say(std::string_view german) {
    return tarnwort::Said(german, g_language).text;
}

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

// The message and the notices after it, each in the page's language.
std::string saying(std::string_view message, std::vector<std::string> notices = {}) {
    std::string said = say(message);
    for (const std::string& notice : notices) {
        if (!notice.empty()) {
            said.append(" ").append(say(notice));
        }
    }
    return said;
}

TWebResult encrypt(std::string eingabe, std::string_view keyUtf8, bool simple) {
    std::string plain = tarnwort::utf8text::BytesFromUtf8(std::move(eingabe));
    const secret::TSecret key = keyOf(keyUtf8);
    const std::int32_t n = tarnwort::TextLength(plain.size());
    if (plain.empty()) {
        return answer(kWebNothing, {}, say(tarnwort::kNothingToEncrypt));
    }
    // A block received and pasted here is opened, not encrypted again: the recipient pressed
    // the wrong button.
    if (tarnwort::HoldsBlockLine(plain)) {
        return answer(kWebNothing, {}, say(tarnwort::kBlockInPlainField));
    }
    tarnwort::CheckBeforeEncrypt(plain, n, key.view());
    std::string cipherText = cipher::Encrypt(plain, key.view());
    secret::Wipe(plain);
    if (simple) {
        return answer(kWebSimple, textblock::Write(cipherText),
                      say("Verschlüsselt: einfacher Textblock (schützt nicht)."));
    }
    const std::string_view warning = tarnwort::ShippedKeyWarning(key.view());
    tellDeriving();
    return answer(kWebSealed, tarnwort::SealedTextBlock(cipherText, key.view()),
                  saying("Verschlüsselt: versiegelter Textblock.", {std::string(warning)}));
}

// Decrypts Ausgabe; where it is empty and the block was pasted into Eingabe, that block, which
// the page then moves to Ausgabe so that the plain text takes nothing's place.
TWebResult decrypt(std::string ausgabe, std::string_view eingabe, std::string_view keyUtf8) {
    const bool moved = ausgabe.empty() && tarnwort::HoldsBlockLine(eingabe);
    if (moved) {
        ausgabe = eingabe;
    }
    if (ausgabe.empty()) {
        return answer(kWebNothing, {}, say(tarnwort::kNothingToDecrypt));
    }
    tarnwort::TCipherSource source(
        std::move(ausgabe), tarnwort::TLookFor::BlockOrUncheckedCipherText,
        [](std::string&& text) { return tarnwort::utf8text::BytesFromUtf8(std::move(text)); });
    const secret::TSecret key = keyOf(keyUtf8);
    if (source.origin() == TCipherOrigin::SealedBlock) {
        tellDeriving();
    }
    const std::string_view cipherText = source.open(key.view());
    tarnwort::TextLength(cipherText.size());
    tarnwort::RefuseEmptyKey(cipherText, key.view());
    if (cipherText.empty()) {
        return answer(kWebNothing, {}, say(tarnwort::kNothingToDecrypt));
    }
    std::string plain = cipher::Decrypt(cipherText, key.view());
    const TCipherOrigin origin = source.origin();
    std::vector<std::string> notices = source.notices();
    if (moved) {
        notices.emplace_back(tarnwort::kBlockMoved);
    }
    TWebResult result = answer(origin == TCipherOrigin::SealedBlock   ? kWebSealed
                               : origin == TCipherOrigin::SimpleBlock ? kWebSimple
                                                                      : kWebRaw,
                               tarnwort::utf8text::ShownUtf8(plain),
                               saying(origin == TCipherOrigin::SealedBlock
                                          ? "Entschlüsselt: versiegelter Textblock, unverändert."
                                          : "Entschlüsselt.",
                                      std::move(notices)));
    result.moved = moved;
    if (origin == TCipherOrigin::CipherText) {
        // Nothing was checked: what to do where the result does not read.
        result.next = tarnwort::Said(tarnwort::kNoBlockNotice, g_language).next;
    }
    secret::Wipe(plain);
    return result;
}

template <class Run>
TWebResult* guarded(Run run) {
    try {
        return new TWebResult(run());
    } catch (...) {
        try {
            tarnwort::TSaid said = tarnwort::Said(
                tarnwort::WithFullStop(tarnwort::FailureText(std::current_exception())),
                g_language);
            return new TWebResult{kWebRefused, {}, std::move(said.text), std::move(said.next)};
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
TW_EXPORT const char* tw_next(const TWebResult* r) {
    return r->next.data();
}
TW_EXPORT int tw_next_length(const TWebResult* r) {
    return static_cast<int>(r->next.size());
}
TW_EXPORT int tw_moved(const TWebResult* r) {
    return r->moved ? 1 : 0;
}
TW_EXPORT void tw_language(int english) {
    g_language = english ? tarnwort::TLanguage::English : tarnwort::TLanguage::German;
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
    static std::string said;
    said = say(tarnwort::kKeyLineBreak);
    return said.data();
}
TW_EXPORT int tw_key_line_break_length() {
    return static_cast<int>(say(tarnwort::kKeyLineBreak).size());
}

}  // extern "C"
