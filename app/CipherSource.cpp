#include "app/CipherSource.h"

#include "app/Refusals.h"
#include "app/detail/ReceivedForms.h"
#include "app/detail/SavedMail.h"
#include "secret/Secret.h"
#include "text/CommandError.h"
#include "textblock/SealedBlock.h"
#include "textblock/TextBlock.h"

#include <exception>
#include <optional>

namespace tarnwort {

namespace {

[[noreturn]] void refuseWithoutBlock(TLookFor lookFor) {
    throw TCommandError(TReason::NoBlock, {std::string(lookFor == TLookFor::SealedBlockOnly
                                                           ? textblock::kSealedBeginLine
                                                           : textblock::kBeginLine)});
}

[[noreturn]] void refuseSimpleBlock() {
    throw TCommandError(TReason::OnlySimpleBlock);
}

// A text with a block line that is no whole block in any form: what is missing or wrong.
[[noreturn]] void refuseBrokenBlock(std::string_view undone) {
    if (!detail::HoldsBeginMark(undone)) {
        const bool sealed = undone.find(textblock::kSealedEndLine) != std::string_view::npos;
        throw TCommandError(
            TReason::BeginLineMissing,
            {std::string(sealed ? textblock::kSealedBeginLine : textblock::kBeginLine)});
    }
    throw TCommandError(TReason::BeginLineAltered, {std::string(textblock::kBeginLine),
                                                    std::string(textblock::kSealedBeginLine)});
}

// Texts from this size on (larger than any field of the page, and than mails and chats) are
// read for their block in their own storage, so that a large block is never held twice nor
// copied first; a smaller one is left as it is, to be read again in another form where the
// reader does not take it as it stands. A large text is read again only where the reader sees
// no BEGIN line in it, and where it is quoted-printable.
constexpr std::size_t kReadInPlaceFrom = std::size_t{1} << 20;

// The block of a text with a block line that the reader did not take as it stands: read again
// as mail and chat change a text (quoting, indentation, HTML, lines joined or among words, then
// also quoted-printable). The reading as it stood says what is wrong when no form gives a block.
textblock::TBlock blockInMailForms(std::string_view text, std::exception_ptr asItStood) {
    const std::string undone = detail::UndoMailForms(text);
    std::exception_ptr undoneError;
    try {
        if (std::optional<textblock::TBlock> block = textblock::Find(undone)) {
            return std::move(*block);
        }
    } catch (const textblock::TBlockError&) {
        undoneError = std::current_exception();
    }
    if (detail::LooksQuotedPrintable(text)) {
        try {
            if (std::optional<textblock::TBlock> block =
                    textblock::Find(detail::UndoMailForms(detail::FromQuotedPrintable(text)))) {
                return std::move(*block);
            }
        } catch (const textblock::TBlockError&) {
            // The forms before say what is wrong.
        }
    }
    if (asItStood) {
        std::rethrow_exception(asItStood);
    }
    if (undoneError) {
        std::rethrow_exception(undoneError);
    }
    refuseBrokenBlock(undone);
}

// The first block of a received text, in whatever form it came; nullopt, with the text left
// whole, for a text without a block line. A text with one is never anything but a block.
std::optional<textblock::TBlock> receivedBlock(std::string&& text) {
    if (!detail::HoldsBlockMark(text)) {
        return std::nullopt;
    }
    std::exception_ptr asItStood;
    if (text.size() >= kReadInPlaceFrom && !detail::EndsQuotedPrintable(text)) {
        // A damaged block's text is gone after this: its refusal is the reading's own.
        if (std::optional<textblock::TBlock> block = textblock::Take(std::move(text))) {
            return block;
        }
    } else {
        try {
            if (std::optional<textblock::TBlock> block = textblock::Find(text)) {
                return block;
            }
        } catch (const textblock::TBlockError&) {
            asItStood = std::current_exception();
        }
    }
    return blockInMailForms(text, asItStood);
}

}  // namespace

bool HoldsBlockLine(std::string_view text) {
    return detail::HoldsBlockMark(text) ||
           (detail::IsSavedMail(text) && detail::HoldsBlockMark(detail::MailText(text)));
}

TCipherSource::TCipherSource(std::string&& asItStands, TLookFor lookFor,
                             const TReadCipherText& cipherTextOf)
    : m_noteUnchecked(lookFor == TLookFor::BlockOrUncheckedCipherText) {
    if (lookFor == TLookFor::CipherTextOnly) {
        m_bytes = cipherTextOf(std::move(asItStands));
        return;
    }
    // A saved mail is read as its mail program shows it; it is never a cipher text.
    const bool mail = detail::IsSavedMail(asItStands);
    if (mail) {
        asItStands = detail::MailText(asItStands);
    }
    // The block's bytes take the text's own storage; without a block the text is left whole.
    std::optional<textblock::TBlock> block = receivedBlock(std::move(asItStands));
    if (!block) {
        if (mail || (lookFor != TLookFor::BlockOrCipherText &&
                     lookFor != TLookFor::BlockOrUncheckedCipherText)) {
            refuseWithoutBlock(lookFor);
        }
        m_bytes = cipherTextOf(std::move(asItStands));
        return;
    }
    takeBlock(std::move(*block), lookFor);
}

void TCipherSource::takeBlock(textblock::TBlock&& block, TLookFor lookFor) {
    if (lookFor == TLookFor::SealedBlockOnly && block.kind != textblock::TKind::Sealed) {
        refuseSimpleBlock();
    }
    m_origin = block.kind == textblock::TKind::Sealed ? TCipherOrigin::SealedBlock
                                                      : TCipherOrigin::SimpleBlock;
    m_bytes = std::move(block.bytes);
    m_blocks = block.count;
}

TCipherSource::TCipherSource(std::string_view standing, TLookFor lookFor) {
    if (detail::IsSavedMail(standing)) {
        std::optional<textblock::TBlock> block = receivedBlock(detail::MailText(standing));
        if (!block) {
            refuseWithoutBlock(lookFor);
        }
        takeBlock(std::move(*block), lookFor);
        return;
    }
    std::optional<textblock::TStandingBlock> block;
    try {
        block = textblock::TStandingBlock::Find(standing);
    } catch (const textblock::TBlockError&) {
        // Another form is held whole: only a text that mail or chat changed comes here.
        takeBlock(blockInMailForms(standing, std::current_exception()), lookFor);
        return;
    }
    if (!block) {
        if (!detail::HoldsBlockMark(standing)) {
            refuseWithoutBlock(lookFor);
        }
        takeBlock(blockInMailForms(standing, nullptr), lookFor);
        return;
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

std::vector<TMessage> TCipherSource::notices() const {
    std::vector<TMessage> notices;
    if (m_origin == TCipherOrigin::CipherText && m_noteUnchecked) {
        notices.push_back({TReason::NoBlockNotice});
    }
    if (m_origin == TCipherOrigin::SimpleBlock) {
        notices.push_back({TReason::SimpleBlockNotice});
    }
    if (m_blocks > 1) {
        notices.push_back({TReason::MoreBlocks, {std::to_string(m_blocks)}});
    }
    return notices;
}

std::string TCipherSource::notice() const {
    std::string notice;
    for (const TMessage& sentence : notices()) {
        if (!notice.empty()) {
            notice += ' ';
        }
        notice += GermanOf(sentence);
    }
    return notice;
}

}  // namespace tarnwort
