#include "text/Reason.h"

#include <array>
#include <cstddef>

namespace tarnwort {

namespace {

using R = TReason;
using N = TNextStep;
constexpr bool kKey = true;

// Every reason's words, in the order of TReason.
constexpr TReasonWords kWords[] = {
    {R::EncryptedSealed, "Verschlüsselt: versiegelter Textblock.", "Encrypted: sealed text block."},
    {R::EncryptedSimple, "Verschlüsselt: einfacher Textblock (schützt nicht).",
     "Encrypted: simple text block (does not protect)."},
    {R::DecryptedSealed, "Entschlüsselt: versiegelter Textblock, unverändert.",
     "Decrypted: sealed text block, unchanged."},
    {R::Decrypted, "Entschlüsselt.", "Decrypted."},

    {R::SimpleBlockNotice,
     "Einfacher Textblock: nicht geschützt und nicht auf Veränderung geprüft.",
     "Simple text block: not protected and not checked for changes."},
    {R::NoBlockNotice,
     "Kein Textblock gefunden: der Text wurde als Geheimtext ohne Textblock entschlüsselt, und "
     "nichts konnte prüfen, ob er vollständig und unverändert ist.",
     "No text block found: the text was decrypted as a bare cipher text, so nothing could check "
     "whether it is complete and unchanged.",
     N::Unchecked},
    {R::MoreBlocks, "Der Text enthält {} Textblöcke; entschlüsselt ist nur der erste.",
     "The text contains {} text blocks; only the first one was decrypted."},
    {R::ShippedKey, "Dieser Schlüssel ist in jedem Tarnwort eingebaut und schützt nichts.",
     "Every copy of Tarnwort knows this key, so it protects nothing."},
    {R::NothingToEncrypt, "Nichts zu verschlüsseln: die Eingabe ist leer.",
     "Nothing to encrypt: the field is empty."},
    {R::NothingToDecrypt, "Nichts zu entschlüsseln: die Eingabe ist leer.",
     "Nothing to decrypt: the field is empty."},
    {R::BlockMoved,
     "Der Textblock stand im Feld des Klartexts; er steht jetzt im Feld des verschlüsselten Texts.",
     "The text block was in the field for your answer; it has been moved to the field for the "
     "encrypted text."},
    {R::BlockInPlainField,
     "Das Feld des Klartexts enthält einen erhaltenen Textblock. Zum Öffnen „Entschlüsseln“ "
     "wählen.",
     "This field contains a text block you received. To open it, choose “Decrypt”."},
    {R::KeyLineBreak,
     "Der Schlüssel enthält einen Zeilenumbruch, den dieses Feld nicht halten kann. Bitte den "
     "Schlüssel ohne Zeilenumbruch eingeben.",
     "The key contains a line break, which this field cannot take. Please enter the key without "
     "it.",
     N::None, kKey},

    {R::EmptyKey, "Bitte einen Schlüssel eingeben.", "Please enter a key.", N::None, kKey},
    {R::TooLong, "Der Text ist zu lang: höchstens {} Zeichen sind möglich.",
     "The text is too long: at most {} characters are possible."},
    {R::NotInCp1252,
     "Das Zeichen „{}“ in Zeile {}, Spalte {} gibt es im Zeichensatz Windows-1252 nicht.",
     "The character “{}” in line {}, column {} is not in the Windows-1252 character set.",
     N::ReplaceCharacter},
    {R::LossyCharacter,
     "Das Zeichen „{}“ in Zeile {}, Spalte {} lässt sich mit diesem Schlüssel nicht verlustfrei "
     "verschlüsseln.",
     "With this key, the character “{}” in line {}, column {} would not survive encryption.",
     N::OtherKey},
    {R::LossyByte,
     "Byte {} (Wert {}) lässt sich mit diesem Schlüssel nicht verlustfrei verschlüsseln: "
     "--binary ist für 8-Bit-Texte aus den Bytes 1 bis 254, die das Verfahren sicher "
     "wiederherstellt.",
     "With this key, byte {} (value {}) would not survive encryption: --binary is for 8-bit "
     "texts of the bytes 1 to 254, which the cipher always restores.",
     N::OtherKey},
    {R::InputNotUtf8, "Die Eingabe ist kein gültiges UTF-8 (Byte {}).",
     "The input is not valid UTF-8 (byte {}).", N::PasteAgain},
    {R::KeyNotUtf8, "Der Schlüssel ist kein gültiges UTF-8.", "The key is not valid UTF-8.",
     N::None, kKey},
    {R::KeyFileNotUtf8, "Die Schlüsseldatei ist kein gültiges UTF-8.",
     "The key file is not valid UTF-8.", N::None, kKey},
    {R::KeyNotInCp1252,
     "Der Schlüssel enthält ein Zeichen, das es im Zeichensatz Windows-1252 nicht gibt.",
     "The key contains a character that is not in the Windows-1252 character set.", N::KeyCharacter,
     kKey},
    {R::InputChanged, "Die Eingabe hat sich geändert, während sie gelesen wurde.",
     "The input changed while it was being read."},
    {R::ChecksumMissing, "Der Textblock ist beschädigt (Prüfsumme fehlt).",
     "The text block is damaged (its checksum is missing).", N::PasteAgain},
    {R::ChecksumUnreadable, "Der Textblock ist beschädigt (Prüfsumme unlesbar).",
     "The text block is damaged (its checksum cannot be read).", N::PasteAgain},
    {R::ChecksumWrong, "Der Textblock ist beschädigt (Prüfsumme stimmt nicht).",
     "The text block is damaged (its checksum does not match).", N::PasteAgain},
    {R::WrongPadding, "Der Textblock ist beschädigt (falsche Auffüllung mit „=“).",
     "The text block is damaged (its padding with “=” is wrong).", N::PasteAgain},
    {R::NotBase64, "Der Textblock enthält in Zeile {} ein Zeichen, das es in Base64 nicht gibt.",
     "Line {} of the text block contains a character that is not part of Base64.", N::PasteAgain},
    {R::BlockIncomplete, "Der Textblock ist unvollständig: die Zeile „{}“ fehlt.",
     "The text block is incomplete: the line “{}” is missing.", N::PasteAgain},
    {R::BeginLineMissing, "Die BEGIN-Zeile des Textblocks fehlt („{}“).",
     "The text block's BEGIN line is missing (“{}”).", N::PasteAgain},
    {R::BeginLineAltered,
     "Die BEGIN-Zeile des Textblocks ist verändert: sie lautet „{}“ oder „{}“.",
     "The text block's BEGIN line has been altered: it should read “{}” or “{}”.", N::PasteAgain},
    {R::NoBlock, "Die Eingabe enthält keinen Textblock ({}).",
     "The input contains no text block ({}).", N::PasteAgain},
    {R::OnlySimpleBlock,
     "Die Eingabe enthält nur einen einfachen Textblock, der nicht geschützt und nicht auf "
     "Veränderung geprüft ist; --sealed-only nimmt nur einen versiegelten.",
     "The input holds only a simple text block, which is neither protected nor checked for "
     "changes; --sealed-only takes only a sealed one."},
    {R::NotOurs,
     "Dieser Textblock stammt aus einer neueren Version von Tarnwort oder ist beschädigt.",
     "This text block was made by a newer version of Tarnwort, or it is damaged.", N::AskSender},
    {R::MemoryForBlock,
     "Für diesen Textblock reicht der freie Arbeitsspeicher nicht ({} MiB nötig).",
     "There is not enough free memory for this text block ({} MiB needed).", N::FreeMemory},
    {R::WrongKey, "Der Schlüssel passt nicht, oder der Textblock wurde verändert.",
     "Wrong key, or the text block has been changed.", N::CheckKey, kKey},

    // As the standard exceptions are shown; the fronts end them with a full stop.
    {R::OutOfMemory, "Zu wenig Arbeitsspeicher", "Not enough memory", N::FreeMemory},
    {R::TooLongForMemory, "Der Text ist zu lang für den verfügbaren Speicher",
     "There is not enough memory for a text this long", N::FreeMemory},
    {R::OutOfRange, "Ein Wert liegt außerhalb des gültigen Bereichs", "A value is out of range",
     N::Reload},
    {R::InvalidArgument, "Ungültiges Argument", "Invalid argument", N::Reload},
    {R::SystemError, "Systemfehler {}", "System error {}", N::Reload},
    {R::BadCast, "Ungültige Typumwandlung", "Invalid type conversion", N::Reload},
    {R::Unexpected, "Ein unerwarteter Fehler ist aufgetreten", "An unexpected error occurred",
     N::Reload},
    {R::Unknown, "Ein unbekannter Fehler ist aufgetreten", "An unknown error occurred", N::Reload},

    {R::RawCipherToTerminal,
     "Rohe Geheimtext-Bytes (--raw) gehen nicht an ein Terminal; mit --out in eine Datei "
     "schreiben.",
     "Raw cipher bytes (--raw) do not go to a terminal; write them to a file with --out."},
    {R::RawPlainToTerminal,
     "Rohe Klartext-Bytes (--binary) gehen nicht an ein Terminal; mit --out in eine Datei "
     "schreiben.",
     "Raw plain bytes (--binary) do not go to a terminal; write them to a file with --out."},
    {R::Unreadable, "{} lässt sich nicht lesen ({}).", "{} cannot be read ({})."},
    {R::KeyTooLarge, "{} ist zu groß: ein Schlüssel hat höchstens {} Bytes.",
     "{} is too large: a key has at most {} bytes.", N::None, kKey},
    {R::InputArgumentUnopenable,
     "Die Eingabedatei (Argument {}) lässt sich nicht öffnen ({}); ihr Name wird nicht "
     "wiederholt, da er ein Schlüssel sein könnte.",
     "The input file (argument {}) cannot be opened ({}); its name is not repeated, since it "
     "might be a key."},
    {R::Unopenable, "Die Datei lässt sich nicht öffnen: „{}“ ({})",
     "The file cannot be opened: “{}” ({})"},
    {R::Unwritable, "Die Ausgabedatei lässt sich nicht schreiben: „{}“ ({})",
     "The output file cannot be written: “{}” ({})"},
    {R::StandardOutputUnwritable, "Fehler beim Schreiben auf die Standardausgabe ({})",
     "Writing to standard output failed ({})"},
    {R::KeyNotOpen, "{} ist nicht offen.", "{} is not open.", N::None, kKey},
    {R::KeyFileIsText,
     "{} ist die Datei, aus der der Text kommt: den Schlüssel in einer anderen Datei geben.",
     "{} is the file the text comes from: give the key in another file.", N::None, kKey},
    {R::KeyIsStandardInput,
     "{} ist die Standardeingabe, aus der der Text kommt: den Schlüssel auf einem anderen "
     "Deskriptor oder mit --key-file geben.",
     "{} is the standard input the text comes from: give the key on another descriptor or with "
     "--key-file.",
     N::None, kKey},
    {R::KeyDescriptorIsText,
     "{} ist die Datei, aus der der Text kommt: den Schlüssel auf einem anderen Deskriptor oder "
     "mit --key-file geben.",
     "{} is the file the text comes from: give the key on another descriptor or with "
     "--key-file.",
     N::None, kKey},
    {R::KeyEmpty, "{} ist leer.", "{} is empty.", N::None, kKey},
    {R::KeyFileUnopenable, "Die Schlüsseldatei „{}“ lässt sich nicht öffnen ({}).",
     "The key file “{}” cannot be opened ({}).", N::None, kKey},
    {R::KeyFileArgumentUnopenable, "Die Schlüsseldatei (Argument {}) lässt sich nicht öffnen ({}).",
     "The key file (argument {}) cannot be opened ({}).", N::None, kKey},
    {R::KeyDescriptorTerminal,
     "{} ist ein Terminal, das den Schlüssel beim Tippen zeigen würde: ohne --key-fd fragt "
     "tarnwort-cli selbst, ohne Echo.",
     "{} is a terminal, which would show the key as it is typed: without --key-fd, tarnwort-cli "
     "asks itself, without echo.",
     N::None, kKey},
    {R::OutputReplaced,
     "Die Ausgabedatei „{}“ wurde ersetzt, während sie geöffnet wurde; in sie wird nicht "
     "geschrieben.",
     "The output file “{}” was replaced while it was being opened; nothing is written to it."},
    {R::OutputNameEmpty, "Der Name der Ausgabedatei ist leer.", "The output file's name is empty."},
    {R::OutputOfOther,
     "Die Ausgabedatei „{}“ gehört einem anderen Benutzer und liegt in einem Ordner, in den auch "
     "andere schreiben dürfen; in sie wird nicht geschrieben.",
     "The output file “{}” belongs to another user and lies in a folder that others may write "
     "to; nothing is written to it."},
    {R::OutputLinkOfOther,
     "Die Ausgabedatei „{}“ führt über eine symbolische Verknüpfung eines anderen Benutzers in "
     "einem Ordner, in den auch andere schreiben dürfen; ihr wird nicht gefolgt.",
     "The output file “{}” leads through another user's symbolic link in a folder that others "
     "may write to; it is not followed."},
    {R::KeysDiffer, "Die Schlüssel stimmen nicht überein (dreimal).",
     "The keys do not match (three times).", N::None, kKey},
};

static_assert(InOrderOf(kWords, &TReasonWords::reason, TReason::Count),
              "every reason has its words, in the order of the reasons");

constexpr std::string_view kHole = "{}";

std::string filled(std::string_view pattern, const std::vector<TWords>& args, bool english) {
    std::string text;
    std::size_t i = 0;
    for (std::size_t hole; (hole = pattern.find(kHole)) != std::string_view::npos;) {
        text.append(pattern.substr(0, hole));
        if (i < args.size()) {
            text.append(english ? args[i].english : args[i].german);
            ++i;
        }
        pattern.remove_prefix(hole + kHole.size());
    }
    return text.append(pattern);
}

}  // namespace

const TReasonWords& WordsOf(TReason reason) {
    const auto at = static_cast<std::size_t>(reason);
    return kWords[at < std::size(kWords) ? at : static_cast<std::size_t>(TReason::Unknown)];
}

std::string GermanOf(const TMessage& message) {
    return filled(WordsOf(message.reason).german, message.args, false);
}

std::string EnglishOf(const TMessage& message) {
    return filled(WordsOf(message.reason).english, message.args, true);
}

}  // namespace tarnwort
