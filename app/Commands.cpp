#include "app/Commands.h"

#include "app/Refusals.h"
#include "app/WholeTexts.h"
#include "secret/Secret.h"

namespace tarnwort {

namespace {

TOutcome outcomeOf(TResultKind kind, std::string text, TReason said) {
    TOutcome outcome;
    outcome.kind = kind;
    outcome.text = std::move(text);
    outcome.said.push_back({said});
    return outcome;
}

}  // namespace

std::optional<std::int32_t> CheckPlainText(std::size_t size, std::string_view key,
                                           std::uint64_t longest) {
    const std::int32_t n = TextLength(size, longest);
    if (size == 0) {
        return std::nullopt;
    }
    RefuseEmptyKey(key);
    return n;
}

TOutcome EncryptFields(std::string plain, std::string_view key, bool simple,
                       const std::function<void()>& sealing) {
    // A block received and pasted here is opened, not encrypted again: the recipient pressed
    // the wrong button.
    if (HoldsBlockLine(plain)) {
        secret::Wipe(plain);
        return outcomeOf(TResultKind::Nothing, {}, TReason::BlockInPlainField);
    }
    if (!CheckPlainText(plain.size(), key)) {
        return outcomeOf(TResultKind::Nothing, {}, TReason::NothingToEncrypt);
    }
    TEncrypted encrypted =
        Encrypt(plain, key, simple ? TEncryptedForm::SimpleBlock : TEncryptedForm::SealedBlock,
                TPlaceStyle::LineAndColumn, textblock::kDefaultCosts, sealing);
    secret::Wipe(plain);
    TOutcome outcome = outcomeOf(simple ? TResultKind::SimpleBlock : TResultKind::SealedBlock,
                                 std::move(encrypted.text),
                                 simple ? TReason::EncryptedSimple : TReason::EncryptedSealed);
    if (encrypted.warning) {
        outcome.said.push_back(*encrypted.warning);
    }
    return outcome;
}

TOutcome DecryptFields(std::string ausgabe, std::string_view eingabe, std::string_view key,
                       const TCipherSource::TReadCipherText& cipherTextOf,
                       const std::function<void()>& opening) {
    const bool moved = ausgabe.empty() && HoldsBlockLine(eingabe);
    if (moved) {
        ausgabe = eingabe;
    }
    if (ausgabe.empty()) {
        return outcomeOf(TResultKind::Nothing, {}, TReason::NothingToDecrypt);
    }
    TCipherSource source(std::move(ausgabe), TLookFor::BlockOrUncheckedCipherText, cipherTextOf);
    if (source.origin() == TCipherOrigin::SealedBlock && opening) {
        opening();
    }
    std::string plain = Decrypt(source, key);
    if (source.size() == 0) {
        return outcomeOf(TResultKind::Nothing, {}, TReason::NothingToDecrypt);
    }
    const TCipherOrigin origin = source.origin();
    TOutcome outcome = outcomeOf(
        origin == TCipherOrigin::SealedBlock   ? TResultKind::SealedBlock
        : origin == TCipherOrigin::SimpleBlock ? TResultKind::SimpleBlock
                                               : TResultKind::CipherText,
        std::move(plain),
        origin == TCipherOrigin::SealedBlock ? TReason::DecryptedSealed : TReason::Decrypted);
    for (TMessage& notice : source.notices()) {
        outcome.said.push_back(std::move(notice));
    }
    if (moved) {
        outcome.said.push_back({TReason::BlockMoved});
    }
    // Where nothing was checked, what to do if the result does not read.
    if (origin == TCipherOrigin::CipherText) {
        outcome.next = TMessage(TReason::NoBlockNotice);
    }
    outcome.moved = moved;
    return outcome;
}

}  // namespace tarnwort
