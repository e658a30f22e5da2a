#include "app/CipherSource.h"

#include "app/Notices.h"
#include "app/Refusals.h"
#include "secret/Secret.h"
#include "text/CommandError.h"
#include "textblock/SealedBlock.h"
#include "textblock/TextBlock.h"

#include <optional>

namespace tarnwort {

namespace {

[[noreturn]] void refuseWithoutBlock(TLookFor lookFor) {
    throw TCommandError("Die Eingabe enthält keinen Textblock (" +
                        std::string(lookFor == TLookFor::SealedBlockOnly
                                        ? textblock::kSealedBeginLine
                                        : textblock::kBeginLine) +
                        ").");
}

[[noreturn]] void refuseSimpleBlock() {
    throw TCommandError(
        "Die Eingabe enthält nur einen einfachen Textblock, der nicht geschützt und nicht auf "
        "Veränderung geprüft ist; --sealed-only nimmt nur einen versiegelten.");
}

}  // namespace

TCipherSource::TCipherSource(std::string&& asItStands, TLookFor lookFor,
                             const TReadCipherText& cipherTextOf) {
    if (lookFor == TLookFor::CipherTextOnly) {
        m_bytes = cipherTextOf(std::move(asItStands));
        return;
    }
    // The block's bytes take the text's own storage; without a block the text is left whole.
    std::optional<textblock::TBlock> block = textblock::Take(std::move(asItStands));
    if (!block) {
        if (lookFor != TLookFor::BlockOrCipherText) {
            refuseWithoutBlock(lookFor);
        }
        m_bytes = cipherTextOf(std::move(asItStands));
        return;
    }
    if (lookFor == TLookFor::SealedBlockOnly && block->kind != textblock::TKind::Sealed) {
        refuseSimpleBlock();
    }
    m_origin = block->kind == textblock::TKind::Sealed ? TCipherOrigin::SealedBlock
                                                       : TCipherOrigin::SimpleBlock;
    m_bytes = std::move(block->bytes);
    m_blocks = block->count;
}

TCipherSource::TCipherSource(std::string_view standing, TLookFor lookFor) {
    std::optional<textblock::TStandingBlock> block = textblock::TStandingBlock::Find(standing);
    if (!block) {
        refuseWithoutBlock(lookFor);
    }
    if (lookFor == TLookFor::SealedBlockOnly && block->kind() != textblock::TKind::Sealed) {
        refuseSimpleBlock();
    }
    m_blocks = block->count();
    if (block->kind() == textblock::TKind::Simple) {
        m_origin = TCipherOrigin::SimpleBlock;
        m_standing = std::move(block);
        return;
    }
    // Sealed bytes are opened whole.
    m_origin = TCipherOrigin::SealedBlock;
    m_bytes.reserve(block->size());
    block->read(0, block->size(), [this](std::string_view piece) { m_bytes.append(piece); });
}

TCipherSource::~TCipherSource() {
    if (m_origin == TCipherOrigin::SealedBlock && m_opened) {
        secret::Wipe(m_bytes);
    }
}

std::string_view TCipherSource::open(std::string_view key) {
    if (m_origin == TCipherOrigin::SealedBlock && !m_opened) {
        // Nothing opens a sealed block without a key, not even one of an empty text.
        RefuseEmptyKey(key);
        std::string opened = textblock::Open(m_bytes, key);
        m_bytes = std::move(opened);
        m_opened = true;
    }
    return m_bytes;
}

std::size_t TCipherSource::size() const {
    return m_standing ? m_standing->size() : m_bytes.size();
}

void TCipherSource::read(std::size_t first, std::size_t count, const TTake& take) const {
    if (m_standing) {
        m_standing->read(first, count, take);
    } else {
        take(std::string_view(m_bytes).substr(first, count));
    }
}

std::vector<std::string> TCipherSource::notices() const {
    std::vector<std::string> notices;
    if (m_origin == TCipherOrigin::SimpleBlock) {
        notices.emplace_back(kSimpleBlockNotice);
    }
    if (std::string more = MoreBlocksNotice(m_blocks); !more.empty()) {
        notices.push_back(std::move(more));
    }
    return notices;
}

std::string TCipherSource::notice() const {
    std::string notice;
    for (const std::string& sentence : notices()) {
        notice += (notice.empty() ? "" : " ") + sentence;
    }
    return notice;
}

TCipherSource ReadAusgabe(const ITextField& ausgabe) {
    if (ausgabe.holdsTextSet()) {
        return TCipherSource(ausgabe.text(), TLookFor::CipherTextOnly,
                             [](std::string&& bytes) { return std::move(bytes); });
    }
    bool readable = true;
    std::string text = ausgabe.textAsItStands(readable);
    return TCipherSource(std::move(text), TLookFor::BlockOrCipherText,
                         [&](std::string&& asItStands) {
                             // A character without a byte is refused as the field refuses it.
                             return readable ? std::move(asItStands) : ausgabe.text();
                         });
}

}  // namespace tarnwort
