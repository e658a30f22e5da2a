// Reading sealed blocks: any text reads as no block, a payload, or a German refusal. The costs
// a block declares are held small here, so that each input derives quickly.
#include "textblock/SealedBlock.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr textblock::TCostLimits kSmallLimits{{1, 8}, {2, 64}};
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const auto block = textblock::Find(text);
        if (block && block->kind == textblock::TKind::Sealed) {
            textblock::Open(block->bytes, "Wiesen", kSmallLimits);
        }
        // The bytes themselves as sealed bytes, past the armor.
        textblock::Open(text, "Wiesen", kSmallLimits);
    } catch (const textblock::TBlockError& e) {
        if (std::string(e.what()).find("Textblock") == std::string::npos) {
            std::abort();
        }
    }
    // What is sealed opens again.
    if (textblock::Open(textblock::Seal(text, "Wiesen", {1, 8}), "Wiesen", kSmallLimits) != text) {
        std::abort();
    }
    return 0;
}
