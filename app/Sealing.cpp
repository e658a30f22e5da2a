#include "app/Sealing.h"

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

std::optional<TMessage> ShippedKeyWarning(std::string_view key) {
    return IsShippedKey(key) ? std::optional<TMessage>(TReason::ShippedKey) : std::nullopt;
}

}  // namespace tarnwort
