// The page's engine: the application's flow on the page's fields. The fields' texts come and go
// as UTF-8 and are read and shown by the window's field rule (a leading byte-order mark
// skipped, as the window's UTF-8 reading drops it); every rule and every message comes from the
// layers below.
#include "web/Engine.h"

#include "app/Catalogue.h"
#include "app/Commands.h"
#include "app/FailureText.h"
#include "secret/Secret.h"
#include "text/CommandError.h"
#include "text/Utf8Text.h"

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
    std::string field;  // empty unless the destination changes
    // What the command says, by its reasons, and the one whose next step the page shows;
    // rendered by the catalogue in both languages at the end, so that the page can show the
    // message again in the other one.
    std::vector<tarnwort::TMessage> sentences;
    std::optional<tarnwort::TMessage> nextOf;
    std::string message[2];  // for #meldung (UTF-8): German, English
    std::string next[2];     // what to do now
    bool moved = false;      // the block came from Eingabe and goes to Ausgabe
    bool mendKey = false;    // the key field is what to mend
};

namespace {

using tarnwort::TCommandError;
using tarnwort::TLanguage;
using tarnwort::TMessage;
using tarnwort::TReason;

TWebResult answer(int kind, std::string field, std::vector<TMessage> sentences,
                  std::optional<TMessage> nextOf = std::nullopt) {
    TWebResult result;
    result.kind = kind;
    result.field = std::move(field);
    result.sentences = std::move(sentences);
    result.nextOf = std::move(nextOf);
    return result;
}

// The result's words in both languages, by the one catalogue.
TWebResult rendered(TWebResult result) {
    for (const TLanguage language : {TLanguage::German, TLanguage::English}) {
        const auto at = static_cast<std::size_t>(language == TLanguage::English);
        std::string& message = result.message[at];
        for (const TMessage& sentence : result.sentences) {
            if (!message.empty()) {
                message += ' ';
            }
            // A refusal ends with a full stop, as the window's box shows it.
            const std::string text = tarnwort::Said(sentence, language).text;
            message += result.kind == kWebRefused ? tarnwort::WithFullStop(text) : text;
        }
        if (result.nextOf) {
            const tarnwort::TSaid said = tarnwort::Said(*result.nextOf, language);
            result.next[at] = said.next;
            result.mendKey = said.aboutKey;
        }
    }
    return result;
}

// The language of the page, in which tw_message gives the message.
TLanguage g_language = TLanguage::German;

std::string say(TReason reason) {
    return tarnwort::Said({reason}, g_language).text;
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
        throw TCommandError(TReason::KeyLineBreak);
    }
    return secret::TSecret(tarnwort::utf8text::KeyBytesFromUtf8(utf8, false));
}

int kindOf(tarnwort::TResultKind kind) {
    switch (kind) {
        case tarnwort::TResultKind::Nothing:
            return kWebNothing;
        case tarnwort::TResultKind::CipherText:
            return kWebRaw;
        case tarnwort::TResultKind::SimpleBlock:
            return kWebSimple;
        case tarnwort::TResultKind::SealedBlock:
            return kWebSealed;
    }
    return kWebRefused;
}

// The outcome as the page shows it: a plain text by the field rule.
TWebResult shown(tarnwort::TOutcome outcome, bool plain) {
    TWebResult result =
        answer(kindOf(outcome.kind),
               plain ? tarnwort::utf8text::ShownUtf8(outcome.text) : std::move(outcome.text),
               std::move(outcome.said), std::move(outcome.next));
    result.moved = outcome.moved;
    secret::Wipe(outcome.text);
    return result;
}

TWebResult encrypt(std::string eingabe, std::string_view keyUtf8, bool simple) {
    std::string plain = tarnwort::utf8text::BytesFromUtf8(std::move(eingabe));
    const secret::TSecret key = keyOf(keyUtf8);
    return shown(tarnwort::EncryptFields(std::move(plain), key.view(), simple, tellDeriving),
                 false);
}

TWebResult decrypt(std::string ausgabe, std::string_view eingabe, std::string_view keyUtf8) {
    const secret::TSecret key = keyOf(keyUtf8);
    return shown(
        tarnwort::DecryptFields(
            std::move(ausgabe), eingabe, key.view(),
            [](std::string&& text) { return tarnwort::utf8text::BytesFromUtf8(std::move(text)); },
            tellDeriving),
        true);
}

template <class Run>
TWebResult* guarded(Run run) {
    try {
        return new TWebResult(rendered(run()));
    } catch (...) {
        try {
            const TMessage failure = tarnwort::FailureOf(std::current_exception());
            return new TWebResult(rendered(answer(kWebRefused, {}, {failure}, failure)));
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
TW_EXPORT const char* tw_message_in(const TWebResult* r, int english) {
    return r->message[english != 0 ? 1 : 0].data();
}
TW_EXPORT int tw_message_in_length(const TWebResult* r, int english) {
    return static_cast<int>(r->message[english != 0 ? 1 : 0].size());
}
TW_EXPORT const char* tw_next_in(const TWebResult* r, int english) {
    return r->next[english != 0 ? 1 : 0].data();
}
TW_EXPORT int tw_next_in_length(const TWebResult* r, int english) {
    return static_cast<int>(r->next[english != 0 ? 1 : 0].size());
}
TW_EXPORT const char* tw_message(const TWebResult* r) {
    return tw_message_in(r, g_language == TLanguage::English);
}
TW_EXPORT int tw_message_length(const TWebResult* r) {
    return tw_message_in_length(r, g_language == TLanguage::English);
}
TW_EXPORT const char* tw_next(const TWebResult* r) {
    return tw_next_in(r, g_language == TLanguage::English);
}
TW_EXPORT int tw_next_length(const TWebResult* r) {
    return tw_next_in_length(r, g_language == TLanguage::English);
}
TW_EXPORT int tw_mend_key(const TWebResult* r) {
    return r->mendKey ? 1 : 0;
}
TW_EXPORT int tw_moved(const TWebResult* r) {
    return r->moved ? 1 : 0;
}
TW_EXPORT void tw_language(int english) {
    g_language = english ? TLanguage::English : TLanguage::German;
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
    said = say(TReason::KeyLineBreak);
    return said.data();
}
TW_EXPORT int tw_key_line_break_length() {
    return static_cast<int>(say(TReason::KeyLineBreak).size());
}

}  // extern "C"
