// The page's engine behind the C interface that its worker calls; built natively as well, so
// that the tests hold the page's answers beside the window's and the command line's.
#pragma once

extern "C" {

struct TWebResult;

// What the text came from or went into; the page tells the user. Nothing: the fields stay as
// they are, and the message says why.
enum { kWebRefused = 0, kWebRaw = 1, kWebSimple = 2, kWebSealed = 3, kWebNothing = 4 };

// Encrypts Eingabe (UTF-8 of count bytes) with the key into a sealed or a simple block.
TWebResult* tw_encrypt(const char* eingabe, int count, const char* key, int keyCount, int simple);
// Decrypts Ausgabe: a block of either kind in it, else its text as the window shows a cipher
// text. Eingabe is looked at only when Ausgabe is empty, for a block pasted there instead: that
// block is opened and moved (tw_moved), the page puts it into Ausgabe. Encrypting a text that
// holds a block does nothing and says that the block is to be decrypted.
TWebResult* tw_decrypt(const char* ausgabe, int count, const char* eingabe, int eingabeCount,
                       const char* key, int keyCount);
int tw_kind(const TWebResult* r);
const char* tw_field(const TWebResult* r);  // the destination field's new text (UTF-8)
int tw_field_length(const TWebResult* r);
const char* tw_message(const TWebResult* r);  // for #meldung (UTF-8)
int tw_message_length(const TWebResult* r);
const char* tw_next(const TWebResult* r);  // after a refusal, what to do now (UTF-8)
int tw_next_length(const TWebResult* r);
int tw_moved(const TWebResult* r);
// The message and the next step in the language asked for (1: English), so that the page can
// show them again in the other one.
const char* tw_message_in(const TWebResult* r, int english);
int tw_message_in_length(const TWebResult* r, int english);
const char* tw_next_in(const TWebResult* r, int english);
int tw_next_in_length(const TWebResult* r, int english);
// After a refusal: whether the key is what to mend (1), else the text.
int tw_mend_key(const TWebResult* r);
// The language of every message from now on: German (0) or English (1).
void tw_language(int english);
// The result's plain text is wiped before its memory is given back.
void tw_free(TWebResult* r);
void tw_wipe(void* data, int bytes);
// What the key field says of a pasted line break, which it cannot hold (UTF-8).
const char* tw_key_line_break();
int tw_key_line_break_length();
}
