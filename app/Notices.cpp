#include "app/Notices.h"

namespace tarnwort {

std::string MoreBlocksNotice(std::size_t count) {
    if (count < 2) {
        return {};
    }
    return "Der Text enthält " + std::to_string(count) +
           " Textblöcke; entschlüsselt ist nur der erste.";
}

std::string NothingToDecryptBlockIn(std::string_view plainFieldCaption,
                                    std::string_view cipherFieldCaption) {
    return "Nichts zu entschlüsseln: der Textblock steht im Feld „" +
           std::string(plainFieldCaption) + "“. Bitte ihn in das Feld „" +
           std::string(cipherFieldCaption) + "“ einfügen und dann „Entschlüsseln“ wählen.";
}

}  // namespace tarnwort
