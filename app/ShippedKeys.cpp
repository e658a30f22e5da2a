/*
 * Compares a key with the built-in ones after turning each from UTF-8 into 8-bit text.
 */
#include "app/ShippedKeys.h"

#include "text/Utf8Text.h"

namespace tarnwort {

bool IsShippedKey(std::string_view key) {
    if (utf8text::KeyBytesFromUtf8(kShippedDefaultKey, false) == key) {
        return true;
    }
    for (const std::string_view preset : kShippedPresetKeys) {
        // The "ä" of "Gärtnerei" is two bytes in UTF-8 but one in the key.
        if (utf8text::KeyBytesFromUtf8(preset, false) == key) {
            return true;
        }
    }
    return false;
}

}  // namespace tarnwort
