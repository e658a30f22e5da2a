// The text block: any bytes written and read back are the same; any text reads as bytes, as
// no block, or as a German refusal, alike from a text that stays and from one whose storage the
// bytes take.
#include "textblock/TextBlock.h"

#include <cstdlib>
#include <optional>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (textblock::Read(textblock::Write(bytes)) != bytes ||
        textblock::Read(textblock::Write(bytes, "\r\n")) != bytes) {
        std::abort();
    }
    // The outcome as one string: the kind and bytes, "none", or the refusal.
    const auto outcome = [](auto&& read) -> std::string {
        try {
            const std::optional<textblock::TBlock> block = read();
            return block ? std::to_string(static_cast<int>(block->kind)) + ":" + block->bytes
                         : "none";
        } catch (const textblock::TBlockError& e) {
            if (std::string(e.what()).find("Textblock") == std::string::npos) {
                std::abort();
            }
            return std::string("refused: ") + e.what();
        }
    };
    if (outcome([&] { return textblock::Find(bytes); }) !=
        outcome([&] { return textblock::Take(std::string(bytes)); })) {
        std::abort();
    }
    return 0;
}
