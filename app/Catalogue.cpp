#include "app/Catalogue.h"

#include <optional>
#include <vector>

namespace tarnwort {

namespace {

struct TNext {
    const char* german;
    const char* english;
    const char* window = nullptr;  // the window's German, where it differs from the page's
};

constexpr TNext kNone{"", ""};
constexpr TNext kCheckKey{
    "Den Schlüssel genau prüfen (Groß- und Kleinschreibung, Leerzeichen) und noch einmal "
    "versuchen; sonst den Absender bitten, den Text noch einmal zu schicken.",
    "Check the key carefully (capital letters, spaces) and try again; if that does not help, ask "
    "the sender to send the text again."};
constexpr TNext kPasteAgain{
    "Den ganzen Textblock noch einmal einfügen, von der BEGIN- bis zur END-Zeile.",
    "Paste the whole text block again, from its BEGIN line to its END line.",
    "Den ganzen Textblock noch einmal in das rechte Feld einfügen, von der BEGIN- bis zur "
    "END-Zeile."};
constexpr TNext kAskSender{
    "Den Absender fragen, mit welchem Programm der Text gemacht wurde, oder den Textblock noch "
    "einmal einfügen.",
    "Ask the sender which program they used, or paste the text block again."};
constexpr TNext kReplaceCharacter{
    "Tarnwort schreibt nur die Zeichen westeuropäischer Sprachen: das Zeichen ersetzen oder "
    "entfernen und noch einmal verschlüsseln.",
    "Tarnwort writes only the characters of Western European languages: replace or remove the "
    "character and encrypt again."};
constexpr TNext kOtherKey{"Einen anderen Schlüssel wählen oder das Zeichen ersetzen.",
                          "Choose another key or replace the character."};
constexpr TNext kFreeMemory{"Andere Tabs oder Programme schließen und noch einmal versuchen.",
                            "Close other tabs or programs and try again.",
                            "Andere Programme schließen und noch einmal versuchen."};
constexpr TNext kUnchecked{
    "Ist das Ergebnis unleserlich: den Text noch einmal ganz einfügen, so wie er ankam (mit seiner "
    "BEGIN- und END-Zeile, falls er sie hatte), und den Schlüssel genau prüfen.",
    "If the result is unreadable, paste the whole text again as it arrived (with its BEGIN and "
    "END lines, if it had them) and check the key exactly."};
constexpr TNext kReload{"Die Seite neu laden und noch einmal versuchen.",
                        "Reload the page and try again.",
                        "Tarnwort neu starten und noch einmal versuchen."};

struct TEntry {
    std::string_view german;
    std::string_view english;
    TNext next = kNone;
    bool aboutKey = false;  // the key is what to mend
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
     "No text block found: the text was decrypted as a bare cipher text, so nothing could check "
     "whether it is complete and unchanged.",
     kUnchecked},
    {"Der Text enthält {} Textblöcke; entschlüsselt ist nur der erste.",
     "The text contains {} text blocks; only the first one was decrypted."},
    {"Dieser Schlüssel ist in jedem Tarnwort eingebaut und schützt nichts.",
     "Every copy of Tarnwort knows this key, so it protects nothing."},
    {"Nichts zu verschlüsseln: die Eingabe ist leer.", "Nothing to encrypt: the field is empty."},
    {"Nichts zu entschlüsseln: die Eingabe ist leer.", "Nothing to decrypt: the field is empty."},
    {"Der Textblock stand im Feld des Klartexts; er steht jetzt im Feld des verschlüsselten "
     "Texts.",
     "The text block was in the field for your answer; it has been moved to the field for the "
     "encrypted text."},
    {"Das Feld des Klartexts enthält einen erhaltenen Textblock. Zum Öffnen „Entschlüsseln“ "
     "wählen.",
     "This field contains a text block you received. To open it, choose “Decrypt”."},
    {"Der Schlüssel enthält einen Zeilenumbruch, den dieses Feld nicht halten kann. Bitte den "
     "Schlüssel ohne Zeilenumbruch eingeben.",
     "The key contains a line break, which this field cannot take. Please enter the key without "
     "it.",
     kNone, true},
    // The refusals.
    {"Bitte einen Schlüssel eingeben.", "Please enter a key.", kNone, true},
    {"Der Text ist zu lang: höchstens 2147483647 Zeichen sind möglich.",
     "The text is too long: at most 2147483647 characters are possible."},
    {"Das Zeichen „{}“ in Zeile {}, Spalte {} gibt es im Zeichensatz Windows-1252 nicht.",
     "The character “{}” in line {}, column {} is not in the Windows-1252 character set.",
     kReplaceCharacter},
    {"Das Zeichen „{}“ in Zeile {}, Spalte {} lässt sich mit diesem Schlüssel nicht verlustfrei "
     "verschlüsseln.",
     "With this key, the character “{}” in line {}, column {} would not survive encryption.",
     kOtherKey},
    {"Die Eingabe ist kein gültiges UTF-8 (Byte {}).", "The input is not valid UTF-8 (byte {}).",
     kPasteAgain},
    {"Der Schlüssel ist kein gültiges UTF-8.", "The key is not valid UTF-8.", kNone, true},
    {"Der Schlüssel enthält ein Zeichen, das es im Zeichensatz Windows-1252 nicht gibt.",
     "The key contains a character that is not in the Windows-1252 character set.",
     {"Den Schlüssel ohne dieses Zeichen eingeben.", "Enter the key without this character."},
     true},
    {"Der Textblock ist beschädigt (Prüfsumme fehlt).",
     "The text block is damaged (its checksum is missing).", kPasteAgain},
    {"Der Textblock ist beschädigt (Prüfsumme unlesbar).",
     "The text block is damaged (its checksum cannot be read).", kPasteAgain},
    {"Der Textblock ist beschädigt (Prüfsumme stimmt nicht).",
     "The text block is damaged (its checksum does not match).", kPasteAgain},
    {"Der Textblock enthält in Zeile {} ein Zeichen, das es in Base64 nicht gibt.",
     "Line {} of the text block contains a character that is not part of Base64.", kPasteAgain},
    {"Der Textblock ist unvollständig: die Zeile „{}“ fehlt.",
     "The text block is incomplete: the line “{}” is missing.", kPasteAgain},
    {"Die BEGIN-Zeile des Textblocks fehlt („{}“).",
     "The text block's BEGIN line is missing (“{}”).", kPasteAgain},
    {"Die BEGIN-Zeile des Textblocks ist verändert: sie lautet „{}“ oder „{}“.",
     "The text block's BEGIN line has been altered: it should read “{}” or “{}”.", kPasteAgain},
    {"Die Eingabe enthält keinen Textblock ({}).", "The input contains no text block ({}).",
     kPasteAgain},
    {"Dieser Textblock stammt aus einer neueren Version von Tarnwort oder ist beschädigt.",
     "This text block was made by a newer version of Tarnwort, or it is damaged.", kAskSender},
    {"Für diesen Textblock reicht der freie Arbeitsspeicher nicht ({} MiB nötig).",
     "There is not enough free memory for this text block ({} MiB needed).", kFreeMemory},
    {"Der Schlüssel passt nicht, oder der Textblock wurde verändert.",
     "Wrong key, or the text block has been changed.", kCheckKey, true},
    // The failures that no rule names.
    {"Zu wenig Arbeitsspeicher.", "Not enough memory.", kFreeMemory},
    {"Der Text ist zu lang für den verfügbaren Speicher.",
     "There is not enough memory for a text this long.", kFreeMemory},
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

TSaid Said(std::string_view german, TLanguage language, TFront front) {
    const bool english = language == TLanguage::English;
    for (const TEntry& entry : kEntries) {
        if (const auto holes = match(entry.german, german)) {
            const char* next = english ? entry.next.english
                               : front == TFront::Window && entry.next.window != nullptr
                                   ? entry.next.window
                                   : entry.next.german;
            return {english ? filled(entry.english, *holes) : std::string(german), next, true,
                    entry.aboutKey};
        }
    }
    return {std::string(german), {}, false};
}

}  // namespace tarnwort
