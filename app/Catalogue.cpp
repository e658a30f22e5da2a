#include "app/Catalogue.h"

#include <optional>
#include <vector>

namespace tarnwort {

namespace {

struct TNext {
    const char* german;
    const char* english;
};

constexpr TNext kNone{"", ""};
constexpr TNext kCheckKey{
    "Den Schlüssel genau prüfen (Groß- und Kleinschreibung, Leerzeichen) und noch einmal "
    "versuchen; sonst den Absender bitten, den Text noch einmal zu schicken.",
    "Check the key exactly (capitals, spaces) and try again; otherwise ask the sender to send "
    "the text again."};
constexpr TNext kPasteAgain{
    "Den ganzen Textblock noch einmal einfügen, von der BEGIN- bis zur END-Zeile.",
    "Paste the whole text block again, from its BEGIN line to its END line."};
constexpr TNext kAskSender{
    "Den Absender fragen, mit welchem Programm der Text gemacht wurde, oder den Textblock noch "
    "einmal einfügen.",
    "Ask the sender which program made the text, or paste the text block again."};
constexpr TNext kReplaceCharacter{
    "Das Zeichen ersetzen oder entfernen und noch einmal verschlüsseln.",
    "Replace or remove the character and encrypt again."};
constexpr TNext kOtherKey{"Einen anderen Schlüssel wählen oder das Zeichen ersetzen.",
                          "Choose another key or replace the character."};
constexpr TNext kFreeMemory{"Andere Tabs oder Programme schließen und noch einmal versuchen.",
                            "Close other tabs or programs and try again."};
constexpr TNext kUnchecked{
    "Ist das Ergebnis unleserlich: den Text noch einmal ganz einfügen, so wie er ankam (mit seiner "
    "BEGIN- und END-Zeile, falls er sie hatte), und den Schlüssel genau prüfen.",
    "If the result is unreadable, paste the whole text again as it arrived (with its BEGIN and "
    "END lines, if it had them) and check the key exactly."};
constexpr TNext kReload{"Die Seite neu laden und noch einmal versuchen.",
                        "Reload the page and try again."};

struct TEntry {
    std::string_view german;
    std::string_view english;
    TNext next = kNone;
};

// Each message as the layers word it; {} stands for what varies.
const TEntry kEntries[] = {
    // The page's own results.
    {"Verschlüsselt: versiegelter Textblock.", "Encrypted: sealed text block."},
    {"Verschlüsselt: einfacher Textblock (schützt nicht).",
     "Encrypted: simple text block (does not protect)."},
    {"Entschlüsselt: versiegelter Textblock, unverändert.",
     "Decrypted: sealed text block, unchanged."},
    {"Entschlüsselt.", "Decrypted."},
    // The notices.
    {"Einfacher Textblock: nicht geschützt und nicht auf Veränderung geprüft.",
     "Simple text block: not protected and not checked for changes."},
    {"Kein Textblock gefunden: der Text wurde als Geheimtext ohne Textblock entschlüsselt, und "
     "nichts konnte prüfen, ob er vollständig und unverändert ist.",
     "No text block found: the text was decrypted as a bare cipher text, and nothing could check "
     "that it is complete and unchanged.",
     kUnchecked},
    {"Der Text enthält {} Textblöcke; entschlüsselt ist nur der erste.",
     "The text holds {} text blocks; only the first has been decrypted."},
    {"Dieser Schlüssel ist in jedem Tarnwort eingebaut und schützt nichts.",
     "This key is built into every copy of Tarnwort and protects nothing."},
    {"Nichts zu verschlüsseln: die Eingabe ist leer.", "Nothing to encrypt: the field is empty."},
    {"Nichts zu entschlüsseln: die Eingabe ist leer.", "Nothing to decrypt: the field is empty."},
    {"Der Textblock stand im Feld des Klartexts; er steht jetzt im Feld des verschlüsselten "
     "Texts.",
     "The text block was in the plain text's field; it is now in the encrypted text's field."},
    {"Das Feld des Klartexts enthält einen erhaltenen Textblock. Zum Öffnen „Entschlüsseln“ "
     "wählen.",
     "The plain text's field holds a text block that was received. To open it, choose "
     "“Decrypt”."},
    {"Der Schlüssel enthält einen Zeilenumbruch, den dieses Feld nicht halten kann. Bitte den "
     "Schlüssel ohne Zeilenumbruch eingeben.",
     "The key holds a line break, which this field cannot hold. Please enter the key without "
     "the line break."},
    // The refusals.
    {"Bitte einen Schlüssel eingeben.", "Please enter a key."},
    {"Der Text ist zu lang: höchstens 2147483647 Zeichen sind möglich.",
     "The text is too long: at most 2147483647 characters are possible."},
    {"Das Zeichen „{}“ in Zeile {}, Spalte {} gibt es im Zeichensatz Windows-1252 nicht.",
     "The character “{}” in line {}, column {} does not exist in the Windows-1252 character set.",
     kReplaceCharacter},
    {"Das Zeichen „{}“ in Zeile {}, Spalte {} lässt sich mit diesem Schlüssel nicht verlustfrei "
     "verschlüsseln.",
     "The character “{}” in line {}, column {} cannot be encrypted without loss with this key.",
     kOtherKey},
    {"Die Eingabe ist kein gültiges UTF-8 (Byte {}).", "The input is not valid UTF-8 (byte {}).",
     kPasteAgain},
    {"Der Schlüssel ist kein gültiges UTF-8.", "The key is not valid UTF-8."},
    {"Der Schlüssel enthält ein Zeichen, das es im Zeichensatz Windows-1252 nicht gibt.",
     "The key holds a character that does not exist in the Windows-1252 character set.",
     {"Den Schlüssel ohne dieses Zeichen eingeben.", "Enter the key without this character."}},
    {"Der Textblock ist beschädigt (Prüfsumme fehlt).",
     "The text block is damaged (its checksum is missing).", kPasteAgain},
    {"Der Textblock ist beschädigt (Prüfsumme unlesbar).",
     "The text block is damaged (its checksum cannot be read).", kPasteAgain},
    {"Der Textblock ist beschädigt (Prüfsumme stimmt nicht).",
     "The text block is damaged (its checksum does not match).", kPasteAgain},
    {"Der Textblock enthält in Zeile {} ein Zeichen, das es in Base64 nicht gibt.",
     "The text block holds a character in line {} that does not exist in Base64.", kPasteAgain},
    {"Der Textblock ist unvollständig: die Zeile „{}“ fehlt.",
     "The text block is incomplete: the line “{}” is missing.", kPasteAgain},
    {"Die BEGIN-Zeile des Textblocks fehlt („{}“).",
     "The text block's BEGIN line is missing (“{}”).", kPasteAgain},
    {"Die BEGIN-Zeile des Textblocks ist verändert: sie lautet „{}“ oder „{}“.",
     "The text block's BEGIN line has been changed: it reads “{}” or “{}”.", kPasteAgain},
    {"Die Eingabe enthält keinen Textblock ({}).", "The input holds no text block ({}).",
     kPasteAgain},
    {"Dieser Textblock stammt aus einer neueren Version von Tarnwort oder ist beschädigt.",
     "This text block comes from a newer version of Tarnwort, or it is damaged.", kAskSender},
    {"Für diesen Textblock reicht der freie Arbeitsspeicher nicht ({} MiB nötig).",
     "There is not enough free memory for this text block ({} MiB needed).", kFreeMemory},
    {"Der Schlüssel passt nicht, oder der Textblock wurde verändert.",
     "The key does not fit, or the text block has been changed.", kCheckKey},
    // The failures that no rule names.
    {"Zu wenig Arbeitsspeicher.", "Not enough memory.", kFreeMemory},
    {"Der Text ist zu lang für den verfügbaren Speicher.",
     "The text is too long for the memory available.", kFreeMemory},
    {"Ein Wert liegt außerhalb des gültigen Bereichs.", "A value is out of range.", kReload},
    {"Ungültiges Argument.", "Invalid argument.", kReload},
    {"Systemfehler {}.", "System error {}.", kReload},
    {"Ungültige Typumwandlung.", "Invalid type conversion.", kReload},
    {"Ein unerwarteter Fehler ist aufgetreten.", "An unexpected error occurred.", kReload},
    {"Ein unbekannter Fehler ist aufgetreten.", "An unknown error occurred.", kReload},
};

constexpr std::string_view kHole = "{}";

// The parts that stand where the entry's German has {}, if the message is that entry.
std::optional<std::vector<std::string_view>> match(std::string_view pattern,
                                                   std::string_view message) {
    std::vector<std::string_view> holes;
    std::size_t hole = pattern.find(kHole);
    const std::string_view first = pattern.substr(0, hole);
    if (message.substr(0, first.size()) != first) {
        return std::nullopt;
    }
    std::size_t at = first.size();
    while (hole != std::string_view::npos) {
        const std::size_t from = hole + kHole.size();
        hole = pattern.find(kHole, from);
        const std::string_view literal = pattern.substr(from, hole - from);
        // The last literal ends the message; one between holes is its next occurrence.
        const std::size_t found =
            hole == std::string_view::npos
                ? (message.size() >= at + literal.size() &&
                           message.substr(message.size() - literal.size()) == literal
                       ? message.size() - literal.size()
                       : std::string_view::npos)
                : message.find(literal, at);
        if (found == std::string_view::npos) {
            return std::nullopt;
        }
        holes.push_back(message.substr(at, found - at));
        at = found + literal.size();
    }
    if (at != message.size()) {
        return std::nullopt;
    }
    return holes;
}

std::string filled(std::string_view pattern, const std::vector<std::string_view>& holes) {
    std::string text;
    std::size_t i = 0;
    for (std::size_t hole; (hole = pattern.find(kHole)) != std::string_view::npos;) {
        text.append(pattern.substr(0, hole));
        if (i < holes.size()) {
            text.append(holes[i++]);
        }
        pattern.remove_prefix(hole + kHole.size());
    }
    return text.append(pattern);
}

}  // namespace

TSaid Said(std::string_view german, TLanguage language) {
    const bool english = language == TLanguage::English;
    for (const TEntry& entry : kEntries) {
        if (const auto holes = match(entry.german, german)) {
            return {english ? filled(entry.english, *holes) : std::string(german),
                    english ? entry.next.english : entry.next.german, true};
        }
    }
    return {std::string(german), {}, false};
}

}  // namespace tarnwort
