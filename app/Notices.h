// What every front tells the user beside a result, in one wording: where a plain text came
// from, a key that protects nothing, a command with nothing to work on.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarnwort {

inline constexpr std::string_view kSimpleBlockNotice =
    "Einfacher Textblock: nicht geschützt und nicht auf Veränderung geprüft.";

// The page decrypts a text without a block as the cipher text the window writes, and says that
// nothing could be checked.
inline constexpr std::string_view kNoBlockNotice =
    "Kein Textblock gefunden: der Text wurde als Geheimtext ohne Textblock entschlüsselt, und "
    "nichts konnte prüfen, ob er vollständig und unverändert ist.";

// For a text that held count blocks, of which the first was opened; empty for one.
std::string MoreBlocksNotice(std::size_t count);

inline constexpr std::string_view kShippedKeyWarning =
    "Dieser Schlüssel ist in jedem Tarnwort eingebaut und schützt nichts.";

// Encrypting or decrypting nothing changes nothing; the user is told why.
inline constexpr std::string_view kNothingToEncrypt =
    "Nichts zu verschlüsseln: die Eingabe ist leer.";
inline constexpr std::string_view kNothingToDecrypt =
    "Nichts zu entschlüsseln: die Eingabe ist leer.";
// Where a block received was pasted into the plain text's field: decrypting opens it and moves
// it to the cipher text's field; encrypting leaves it and says how to open it.
inline constexpr std::string_view kBlockMoved =
    "Der Textblock stand im Feld des Klartexts; er steht jetzt im Feld des verschlüsselten Texts.";
inline constexpr std::string_view kBlockInPlainField =
    "Das Feld des Klartexts enthält einen erhaltenen Textblock. Zum Öffnen „Entschlüsseln“ wählen.";

// A key field that holds a single line cannot take a pasted line break; another key would be
// made of what it keeps.
inline constexpr std::string_view kKeyLineBreak =
    "Der Schlüssel enthält einen Zeilenumbruch, den dieses Feld nicht halten kann. Bitte den "
    "Schlüssel ohne Zeilenumbruch eingeben.";

}  // namespace tarnwort
