#include "app/Catalogue.h"

#include <cstddef>
#include <iterator>

namespace tarnwort {

namespace {

struct TNext {
    TNextStep step;
    std::string_view german;
    std::string_view english;
    std::string_view window = {};  // the window's German, where it differs from the page's
};

// In the order of TNextStep.
constexpr TNext kNext[] = {
    {TNextStep::None, "", ""},
    {TNextStep::CheckKey,
     "Den Schlüssel genau prüfen (Groß- und Kleinschreibung, Leerzeichen) und noch einmal "
     "versuchen; sonst den Absender bitten, den Text noch einmal zu schicken.",
     "Check the key carefully (capital letters, spaces) and try again; if that does not help, "
     "ask the sender to send the text again."},
    {TNextStep::PasteAgain,
     "Den ganzen Textblock noch einmal einfügen, von der BEGIN- bis zur END-Zeile.",
     "Paste the whole text block again, from its BEGIN line to its END line.",
     "Den ganzen Textblock noch einmal in das rechte Feld einfügen, von der BEGIN- bis zur "
     "END-Zeile."},
    {TNextStep::AskSender,
     "Den Absender fragen, mit welchem Programm der Text gemacht wurde, oder den Textblock noch "
     "einmal einfügen.",
     "Ask the sender which program they used, or paste the text block again."},
    {TNextStep::ReplaceCharacter,
     "Tarnwort schreibt nur die Zeichen westeuropäischer Sprachen: das Zeichen ersetzen oder "
     "entfernen und noch einmal verschlüsseln.",
     "Tarnwort writes only the characters of Western European languages: replace or remove the "
     "character and encrypt again."},
    {TNextStep::OtherKey, "Einen anderen Schlüssel wählen oder das Zeichen ersetzen.",
     "Choose another key or replace the character."},
    {TNextStep::KeyCharacter, "Den Schlüssel ohne dieses Zeichen eingeben.",
     "Enter the key without this character."},
    {TNextStep::FreeMemory, "Andere Tabs oder Programme schließen und noch einmal versuchen.",
     "Close other tabs or programs and try again.",
     "Andere Programme schließen und noch einmal versuchen."},
    {TNextStep::Unchecked,
     "Ist das Ergebnis unleserlich: den Text noch einmal ganz einfügen, so wie er ankam (mit "
     "seiner BEGIN- und END-Zeile, falls er sie hatte), und den Schlüssel genau prüfen.",
     "If the result is unreadable, paste the whole text again as it arrived (with its BEGIN and "
     "END lines, if it had them) and check the key exactly."},
    {TNextStep::Reload, "Die Seite neu laden und noch einmal versuchen.",
     "Reload the page and try again.", "Tarnwort neu starten und noch einmal versuchen."},
};

static_assert(InOrderOf(kNext, &TNext::step, TNextStep::Count),
              "every next step has its words, in the order of TNextStep");

constexpr TPageWords kPageWords[] = {
    {"title", "Tarnwort – Text öffnen und verschlüsselt antworten",
     "Tarnwort – open a text and answer it encrypted"},
    {"sprache", "English", "Deutsch"},
    {"loading", "Wird geladen …", "Loading …"},
    {"ready", "Bereit. Der Schlüssel bleibt auf diesem Gerät.",
     "Ready. The key stays on this device."},
    {"encrypting", "Wird verschlüsselt …", "Encrypting …"},
    {"decrypting", "Wird entschlüsselt …", "Decrypting …"},
    {"deriving", "Schlüssel wird abgeleitet …", "Deriving the key …"},
    {"failedRun", "Die Seite konnte das nicht ausführen. Bitte die Seite neu laden.",
     "The page could not do this. Please reload the page."},
    {"noEngine", "Diese Seite braucht einen Browser mit WebAssembly und Web Workern.",
     "This page needs a browser with WebAssembly and Web Workers."},
    {"copiedPlain", "Der entschlüsselte Text ist in der Zwischenablage.",
     "The decrypted text is on the clipboard."},
    {"copiedBlock",
     "Der Textblock ist in der Zwischenablage: ihn jetzt in die Antwort einfügen. Den Schlüssel "
     "nicht dazuschreiben.",
     "The text block is on the clipboard: paste it into your answer now. Do not write the key "
     "beside it."},
    {"copyFailed",
     "Der Browser hat das Kopieren nicht erlaubt. Bitte den Text im Feld markieren und kopieren.",
     "The browser did not allow copying. Please select the text in the field and copy it."},
    {"pasted", "Eingefügt. Jetzt den Schlüssel eingeben und „Entschlüsseln“ wählen.",
     "Pasted. Now enter the key and choose “Decrypt”."},
    {"pasteFailed",
     "Der Browser hat das Einfügen nicht erlaubt. Bitte lange in das Feld tippen oder Strg+V "
     "drücken.",
     "The browser did not allow pasting. Please press and hold in the field, or press Ctrl+V."},
    {"opened",
     "Die Datei „{}“ ist geöffnet. Jetzt den Schlüssel eingeben und „Entschlüsseln“ wählen.",
     "The file “{}” is open. Now enter the key and choose “Decrypt”."},
    {"notText", "Die Datei „{}“ ist keine Textdatei; nichts wurde geändert.",
     "The file “{}” is not a text file; nothing was changed."},
    {"tooLarge",
     "Die Datei „{}“ ist größer als 64 MiB; so große Texte öffnet tarnwort-cli. Nichts wurde "
     "geändert.",
     "The file “{}” is larger than 64 MiB; texts that large are opened by tarnwort-cli. Nothing "
     "was changed."},
    {"held",
     "Die Datei „{}“ ({} MiB) ist geöffnet, aber zu groß, um sie hier zu zeigen; „Entschlüsseln“ "
     "liest sie.",
     "The file “{}” ({} MiB) is open, but too large to show here; “Decrypt” reads it."},
    {"plainTooLarge",
     "Der entschlüsselte Text ({} MiB) ist zu groß für das Feld: mit „Als Datei speichern“ "
     "speichern.",
     "The decrypted text ({} MiB) is too large for the field: save it with “Save as file”."},
    {"pasteTooLarge",
     "Der Text ist zu groß zum Einfügen (mehr als 1 MiB). Ihn als Datei speichern und mit „Datei "
     "öffnen“ öffnen.",
     "The text is too large to paste (more than 1 MiB). Save it as a file and open it with “Open "
     "file”."},
    {"loneCr",
     "Der Text enthielt einzelne CR-Zeichen; das Feld hat daraus Zeilenumbrüche gemacht. Einem "
     "Textblock schadet das nicht.",
     "The text contained lone CR characters, which the field has turned into line breaks. This "
     "does not affect a text block."},
    {"fileNamePlain", "tarnwort-klartext.txt", "tarnwort-plain-text.txt"},
    {"unreadable", "Die Datei „{}“ ließ sich nicht lesen; nichts wurde geändert.",
     "The file “{}” could not be read; nothing was changed."},
    {"saved", "Der Textblock wird als „{}“ gespeichert.", "The text block is being saved as “{}”."},
    {"savedPlain", "Der entschlüsselte Text wird als „{}“ gespeichert.",
     "The decrypted text is being saved as “{}”."},
    {"shared", "Der Textblock wurde geteilt.", "The text block has been shared."},
    {"restored", "Der vorige Text steht wieder im Feld.",
     "The previous text is back in the field."},
    {"undoOffer", "Der vorige Text des Felds lässt sich mit „Rückgängig“ zurückholen.",
     "The field's previous text can be brought back with “Undo”."},
    {"fileName", "tarnwort-antwort.txt", "tarnwort-answer.txt"},
};

}  // namespace

std::string_view NextStep(TNextStep step, TLanguage language, TFront front) {
    const auto at = static_cast<std::size_t>(step);
    const TNext& next = kNext[at < std::size(kNext) ? at : 0];
    if (language == TLanguage::English) {
        return next.english;
    }
    return front == TFront::Window && !next.window.empty() ? next.window : next.german;
}

TSaid Said(const TMessage& message, TLanguage language, TFront front) {
    const TReasonWords& words = WordsOf(message.reason);
    return {language == TLanguage::English ? EnglishOf(message) : GermanOf(message),
            std::string(NextStep(words.next, language, front)), words.aboutKey};
}

std::span<const TPageWords> PageWords() {
    return kPageWords;
}

}  // namespace tarnwort
