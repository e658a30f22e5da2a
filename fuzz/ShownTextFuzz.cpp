// The field rule: any bytes shown and read back are the same bytes; any UTF-16 text reads as
// bytes or as the German refusal.
#include "text/CommandError.h"
#include "text/ShownText.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (tarnwort::shown::toBytes(tarnwort::shown::fromBytes(bytes)) != bytes) {
        std::abort();
    }
    std::u16string text(size / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    }
    try {
        tarnwort::shown::toBytes(text);
    } catch (const tarnwort::TCommandError& e) {
        if (std::string(e.what()).find("gibt es im Zeichensatz Windows-1252 nicht") ==
            std::string::npos) {
            std::abort();
        }
    }
    return 0;
}
