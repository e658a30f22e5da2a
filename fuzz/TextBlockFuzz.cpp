// The text block: any bytes written and read back are the same; any text reads as bytes, as
// no block, or as a German refusal, alike from a text that stays, from one whose storage the
// bytes take, and from one read where it stands (whose bytes, asked for in two parts, are the
// same); every way of the Base64 and the CRC-24 gives what their tables give.
#include "textblock/Base64.h"
#include "textblock/Crc24.h"
#include "textblock/TextBlock.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// The input encoded, and decoded as far as it is Base64, by one way of the coder; the input's
// CRC by one way of the CRC.
std::string byPaths(textblock::base64::TPath coder, textblock::crc24::TPath crc,
                    const std::string& bytes) {
    std::string out(textblock::base64::encodedLength(bytes.size()), '\0');
    textblock::base64::encodeToBy(coder, out.data(), bytes);
    std::vector<unsigned char> decoded(bytes.size() / 4 * 3);
    const std::size_t taken =
        textblock::base64::decodeQuadsBy(coder, decoded.data(), bytes.data(), bytes.size());
    out.append(std::to_string(taken)).append(":");
    out.append(decoded.begin(), decoded.begin() + static_cast<std::ptrdiff_t>(taken / 4 * 3));
    return out + ":" +
           std::to_string(textblock::crc24::AddBy(crc, textblock::crc24::kStart, bytes));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    using textblock::base64::TPath;
    const std::string byTables = byPaths(TPath::Tables, textblock::crc24::TPath::Tables, bytes);
    using CrcPath = textblock::crc24::TPath;
    for (const auto& [coder, crc] : {std::pair{TPath::Ssse3, CrcPath::CarrylessMultiply},
                                     std::pair{TPath::Avx2, CrcPath::CarrylessMultiplyWide},
                                     std::pair{TPath::Avx512, CrcPath::CarrylessMultiplyWide}}) {
        if (textblock::base64::available(coder) && textblock::crc24::Available(crc) &&
            byPaths(coder, crc, bytes) != byTables) {
            std::abort();
        }
    }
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
    const std::string found = outcome([&] { return textblock::Find(bytes); });
    if (found != outcome([&] { return textblock::Take(std::string(bytes)); })) {
        std::abort();
    }
    const std::string standing = outcome([&]() -> std::optional<textblock::TBlock> {
        const auto block = textblock::TStandingBlock::Find(bytes);
        if (!block) {
            return std::nullopt;
        }
        // The part after a place first, as the cipher asks for them.
        const std::size_t place = (size * 7919) % (block->size() + 1);
        std::string after;
        std::string bytes;
        block->read(place, block->size() - place,
                    [&after](std::string_view piece) { after.append(piece); });
        block->read(0, place, [&bytes](std::string_view piece) { bytes.append(piece); });
        return textblock::TBlock{block->kind(), bytes + after, block->count()};
    });
    if (standing != found) {
        std::abort();
    }
    return 0;
}
