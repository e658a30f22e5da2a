// A received text in any form: opened or refused with a message, and the same whether it is
// held in memory (the page, a pipe) or read where it stands (a file).
#include "app/CipherSource.h"
#include "text/CommandError.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace {

std::optional<std::string> opened(const std::string& text, bool standing) {
    try {
        const auto source = standing ? std::make_unique<tarnwort::TCipherSource>(
                                           std::string_view(text), tarnwort::TLookFor::BlockOnly)
                                     : std::make_unique<tarnwort::TCipherSource>(
                                           std::string(text), tarnwort::TLookFor::BlockOnly,
                                           [](std::string&& s) { return std::move(s); });
        if (source->origin() == tarnwort::TCipherOrigin::SealedBlock) {
            return std::string("sealed");  // opening needs a key: the finding is what is fuzzed
        }
        std::string bytes;
        source->read(0, source->size(), [&](std::string_view piece) { bytes.append(piece); });
        return bytes;
    } catch (const tarnwort::TCommandError&) {
        return std::nullopt;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (opened(text, false) != opened(text, true)) {
        std::abort();
    }
    return 0;
}
