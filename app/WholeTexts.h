// Encrypt and decrypt of texts held whole (the page's fields, the window's copy of a block, the
// command line's sealed block): every check in its order, the cipher and the form asked for.
#pragma once

#include "app/CipherSource.h"
#include "app/Refusals.h"
#include "app/Sealing.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwort {

enum class TEncryptedForm { CipherText, SimpleBlock, SealedBlock };

struct TEncrypted {
    std::string text;                 // the cipher text, or the block
    std::optional<TMessage> warning;  // the shipped key's, where a block is sealed with one
};

// The plain text (8-bit) checked as every front checks it before encrypting (its length, the
// key, a byte that the key would lose), encrypted, and in the form asked for; sealing is told
// once the checks have passed, before the key derivation's second or so.
TEncrypted Encrypt(std::string_view plain, std::string_view key, TEncryptedForm form,
                   TPlaceStyle style = TPlaceStyle::LineAndColumn,
                   textblock::TSealCosts costs = textblock::kDefaultCosts,
                   const std::function<void()>& sealing = {});

// The block of cipher bytes that stand already (the window's copy of Ausgabe).
std::string TextBlockOf(std::string_view cipherBytes, std::string_view key, TEncryptedForm form,
                        textblock::TSealCosts costs = textblock::kDefaultCosts);

// The plain text (8-bit) of what the source holds, opened with the key: refuses an empty key
// for a text that is not empty, and a text longer than the cipher takes.
std::string Decrypt(TCipherSource& source, std::string_view key);

}  // namespace tarnwort
