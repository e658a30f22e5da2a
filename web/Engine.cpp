// The page's engine: the window's two commands on the page's fields, behind a small C interface
// that the worker calls. The fields' texts come and go as UTF-8 and are read and shown by the
// window's field rule; every rule and every message comes from the layers below.
#include "cipher/Cipher.h"
#include "text/FailureText.h"
#include "text/Refusals.h"
#include "text/Utf8Text.h"
#include "textblock/SealedBlock.h"
#include "textblock/Secret.h"
#include "textblock/TextBlock.h"

#include <emscripten.h>

#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace {

using tarnwort::TCommandError;

// What the text came from or went into; the page tells the user.
enum TKind : int { kRefused = 0, kRaw = 1, kSimple = 2, kSealed = 3 };

struct TWebResult {
    TKind kind = kRefused;
    std::string field;    // the destination field's new text (UTF-8); empty when refused
    std::string message;  // for #meldung (UTF-8)
};

// The key derivation takes about a second; the page says so while it runs.
EM_JS(void, tellDeriving, (), { Module["onDeriving"] && Module["onDeriving"](); });

// The key box's text as the window reads it; the message names nothing of the key. The page
// seals even an empty text, and never without a key.
textblock::TSecret keyOf(std::string_view utf8) {
    textblock::TSecret key(tarnwort::utf8text::KeyBytesFromUtf8(utf8, false));
    tarnwort::RefuseEmptyKey(key.view());
    return key;
}

TWebResult encrypt(std::string eingabe, std::string_view keyUtf8, bool simple) {
    const textblock::TSecret key = keyOf(keyUtf8);
    std::string plain = tarnwort::utf8text::BytesFromUtf8(std::move(eingabe));
    const std::int32_t n = tarnwort::TextLength(plain.size());
    tarnwort::RefuseLossyByte(plain, n, key.view());
    std::string cipherText = cipher::Encrypt(plain, key.view());
    textblock::Wipe(plain);
    if (simple) {
        return {kSimple, textblock::Write(cipherText),
                "Verschlüsselt: einfacher Textblock (schützt nicht)."};
    }
    tellDeriving();
    return {kSealed, textblock::WriteSealed(cipherText, key.view()),
            "Verschlüsselt: versiegelter Textblock."};
}

TWebResult decrypt(std::string ausgabe, std::string_view keyUtf8) {
    const textblock::TSecret key = keyOf(keyUtf8);
    // The text stays for the shown form when it holds no block.
    std::optional<textblock::TBlock> block = textblock::Find(ausgabe);
    TKind kind = kRaw;
    std::string cipherText;
    if (block) {
        kind = block->kind == textblock::TKind::Sealed ? kSealed : kSimple;
        if (kind == kSealed) {
            tellDeriving();
        }
        cipherText = textblock::CipherBytesOf(std::move(*block), key.view());
    } else {
        cipherText = tarnwort::utf8text::BytesFromUtf8(std::move(ausgabe));
    }
    tarnwort::TextLength(cipherText.size());
    std::string plain = cipher::Decrypt(cipherText, key.view());
    textblock::Wipe(cipherText);
    TWebResult result{kind, tarnwort::utf8text::ShownUtf8(plain),
                      kind == kSealed   ? "Entschlüsselt: versiegelter Textblock, unverändert."
                      : kind == kSimple ? "Entschlüsselt: einfacher Textblock – nicht geschützt "
                                          "und nicht auf Veränderung geprüft."
                                        : "Entschlüsselt."};
    textblock::Wipe(plain);
    return result;
}

template <class Run>
TWebResult* guarded(Run run) {
    try {
        return new TWebResult(run());
    } catch (...) {
        try {
            return new TWebResult{
                kRefused,
                {},
                tarnwort::WithFullStop(tarnwort::FailureText(std::current_exception()))};
        } catch (...) {
            return nullptr;  // no memory even for the message: the worker says so
        }
    }
}

}  // namespace

extern "C" {

// Encrypts Eingabe (UTF-8 of count bytes) with the key into a sealed or a simple block.
EMSCRIPTEN_KEEPALIVE TWebResult* tw_encrypt(const char* eingabe, int count, const char* key,
                                            int keyCount, int simple) {
    return guarded([&] {
        return encrypt({eingabe, std::size_t(count)}, {key, std::size_t(keyCount)}, simple != 0);
    });
}

// Decrypts Ausgabe: a block of either kind in it, else its text as the window shows a cipher
// text.
EMSCRIPTEN_KEEPALIVE TWebResult* tw_decrypt(const char* ausgabe, int count, const char* key,
                                            int keyCount) {
    return guarded([&] {
        return decrypt({ausgabe, std::size_t(count)}, {key, std::size_t(keyCount)});
    });
}

EMSCRIPTEN_KEEPALIVE int tw_kind(const TWebResult* r) {
    return r->kind;
}
EMSCRIPTEN_KEEPALIVE const char* tw_field(const TWebResult* r) {
    return r->field.data();
}
EMSCRIPTEN_KEEPALIVE int tw_field_length(const TWebResult* r) {
    return static_cast<int>(r->field.size());
}
EMSCRIPTEN_KEEPALIVE const char* tw_message(const TWebResult* r) {
    return r->message.data();
}
EMSCRIPTEN_KEEPALIVE int tw_message_length(const TWebResult* r) {
    return static_cast<int>(r->message.size());
}
// The result's plain text is wiped before its memory is given back.
EMSCRIPTEN_KEEPALIVE void tw_free(TWebResult* r) {
    if (r) {
        textblock::Wipe(r->field);
        delete r;
    }
}
EMSCRIPTEN_KEEPALIVE void tw_wipe(void* data, int bytes) {
    textblock::WipeBytes(data, std::size_t(bytes));
}

}  // extern "C"
