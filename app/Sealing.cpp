/*
 * Seals cipher bytes under a key, raw or as a text block; the text form is built from the raw one,
 * so the empty-key refusal covers both.
 */
#include "app/Sealing.h"

#include "app/Notices.h"
#include "app/Refusals.h"
#include "app/ShippedKeys.h"

namespace tarnwort {

std::string SealedBytes(std::string_view cipherBytes, std::string_view key,
                        textblock::TSealCosts costs) {
    // Comes before Seal, so an empty key is refused without waiting for a key derivation.
    RefuseEmptyKey(key);
    return textblock::Seal(cipherBytes, key, costs);
}

std::string SealedTextBlock(std::string_view cipherBytes, std::string_view key,
                            textblock::TSealCosts costs, std::string_view lineEnd) {
    return textblock::WriteArmor(SealedBytes(cipherBytes, key, costs), textblock::TKind::Sealed,
                                 lineEnd);
}

std::string_view ShippedKeyWarning(std::string_view key) {
    return IsShippedKey(key) ? kShippedKeyWarning : std::string_view();
}

}  // namespace tarnwort
