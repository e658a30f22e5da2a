// The cipher and the text block as the fronts run them where a text is never held whole or is
// shown as it comes: the cipher's pieces (a large text read again as the cipher asks for it),
// its bytes one at a time in output order (the window's progress), and the block written as
// its bytes come. The fronts reach the cipher and the block's format through this alone.
#pragma once

#include "cipher/Cipher.h"
#include "textblock/TextBlock.h"

#include <string>
#include <string_view>

namespace tarnwort {

using cipher::DecryptText;
using cipher::EncryptText;
using cipher::TextPieces;
using cipher::TextPiecesFrom;

// The cipher text of a plain text that the front has checked already, whole.
inline std::string CipherTextOf(std::string_view checked, std::string_view key) {
    return cipher::Encrypt(checked, key);
}

using TBlockKind = textblock::TKind;
using TBlockWriter = textblock::TArmorWriter;

}  // namespace tarnwort
