#include "app/WholeTexts.h"

#include "cipher/Cipher.h"
#include "secret/Secret.h"
#include "textblock/TextBlock.h"

namespace tarnwort {

TEncrypted Encrypt(std::string_view plain, std::string_view key, TEncryptedForm form,
                   TPlaceStyle style, textblock::TSealCosts costs,
                   const std::function<void()>& sealing) {
    const std::int32_t n = TextLength(plain.size());
    CheckBeforeEncrypt(plain, n, key, style);
    std::string cipherText = cipher::Encrypt(plain, key);
    if (form == TEncryptedForm::CipherText) {
        return {std::move(cipherText), {}};
    }
    if (form == TEncryptedForm::SealedBlock && sealing) {
        RefuseEmptyKey(key);  // before the page says that a key is derived
        sealing();
    }
    TEncrypted encrypted{
        TextBlockOf(cipherText, key, form, costs),
        form == TEncryptedForm::SealedBlock ? ShippedKeyWarning(key) : std::nullopt};
    secret::Wipe(cipherText);
    return encrypted;
}

std::string TextBlockOf(std::string_view cipherBytes, std::string_view key, TEncryptedForm form,
                        textblock::TSealCosts costs) {
    return form == TEncryptedForm::SealedBlock ? SealedTextBlock(cipherBytes, key, costs)
                                               : textblock::Write(cipherBytes);
}

std::string Decrypt(TCipherSource& source, std::string_view key) {
    const std::string_view cipherText = source.open(key);
    TextLength(cipherText.size());
    RefuseEmptyKey(cipherText, key);
    return cipher::Decrypt(cipherText, key);
}

}  // namespace tarnwort
