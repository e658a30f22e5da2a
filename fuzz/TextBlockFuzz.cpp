// The text block: any bytes written and read back are the same; any text reads as bytes, as
// no block, or as a German refusal.
#include "textblock/TextBlock.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (textblock::Read(textblock::Write(bytes)) != bytes ||
        textblock::Read(textblock::Write(bytes, "\r\n")) != bytes) {
        std::abort();
    }
    try {
        textblock::Read(bytes);
    } catch (const textblock::TBlockError& e) {
        if (std::string(e.what()).find("Textblock") == std::string::npos) {
            std::abort();
        }
    }
    return 0;
}
