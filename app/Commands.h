// Each command of a front with a plain text's field and a cipher text's field (the page), run
// whole: the front hands over what its fields hold, read by its field rule, and gets back the
// outcome to present: the result and its kind, what to say beside it, or a refusal (thrown as
// TCommandError).
#pragma once

#include "app/CipherSource.h"
#include "app/Refusals.h"
#include "text/Reason.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwort {

enum class TResultKind { Nothing, CipherText, SimpleBlock, SealedBlock };

struct TOutcome {
    TResultKind kind = TResultKind::Nothing;  // Nothing: the fields stay as they are
    std::string text;              // the block, or the plain text (8-bit); wiped by its owner
    std::vector<TMessage> said;    // the result's words and the notices, in their order
    std::optional<TMessage> next;  // the message whose next step the front shows
    bool moved = false;            // the block came from the plain text's field
};

// The checks of a plain text of size characters before it is encrypted, in their order: its
// length, that there is something to encrypt (nullopt where not), the key. The cipher's n.
std::optional<std::int32_t> CheckPlainText(std::size_t size, std::string_view key,
                                           std::uint64_t longest = kMaxTextLength);

// Encrypts the plain text (8-bit) into a block; a block received that stands in it is left, and
// the user told how to open it. sealing is told once the checks have passed, before the key
// derivation.
TOutcome EncryptFields(std::string plain, std::string_view key, bool simple,
                       const std::function<void()>& sealing = {});
// Decrypts what the cipher text's field holds, or where it is empty a block pasted into the
// plain text's field, which then moves. The field rule reads a cipher text without a block;
// opening tells the front before a sealed block's key derivation.
TOutcome DecryptFields(std::string ausgabe, std::string_view eingabe, std::string_view key,
                       const TCipherSource::TReadCipherText& cipherTextOf,
                       const std::function<void()>& opening = {});

}  // namespace tarnwort
