#include "app/Notices.h"

namespace tarnwort {

std::string MoreBlocksNotice(std::size_t count) {
    if (count < 2) {
        return {};
    }
    return "Der Text enthält " + std::to_string(count) +
           " Textblöcke; entschlüsselt ist nur der erste.";
}

}  // namespace tarnwort
