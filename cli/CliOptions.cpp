#include "cli/CliOptions.h"

#include <string_view>

namespace tarnwort::cli {

const char* const kHelpText =
    "Aufruf: tarnwort-cli encrypt|decrypt [OPTIONEN]\n"
    "\n"
    "Verschlüsselt oder entschlüsselt einen Text mit einem Schlüssel, wie Tarnwort.\n"
    "\n"
    "  encrypt            liest den Klartext und schreibt den Geheimtext als versiegelten\n"
    "                     Textblock\n"
    "  decrypt            liest einen Textblock, versiegelt oder einfach (irgendwo in der\n"
    "                     Eingabe), und schreibt den Klartext\n"
    "\n"
    "Optionen:\n"
    "  --in DATEI         liest aus DATEI statt von der Standardeingabe\n"
    "  --out DATEI        schreibt nach DATEI statt auf die Standardausgabe; bei einem Fehler\n"
    "                     bleibt DATEI unverändert\n"
    "  --key-file DATEI   der Schlüssel steht in DATEI (ohne das Zeilenende am Schluss);\n"
    "                     ohne diese Option wird er am Terminal ohne Echo abgefragt\n"
    "  --binary           Klartext als Bytes, wie er ist (sonst UTF-8-Text mit LF)\n"
    "  --unsealed         Geheimtext als einfachen Textblock (nur mit Prüfsumme), für ältere\n"
    "                     Versionen von Tarnwort\n"
    "  --raw              Geheimtext als rohe Bytes statt als Textblock\n"
    "  --shown            Geheimtext, wie das Fenster ihn zeigt und kopiert (UTF-8)\n"
    "  --help             zeigt diese Hilfe\n"
    "\n"
    "Ohne --binary sind Klartext und Schlüssel UTF-8 und müssen sich in Windows-1252\n"
    "darstellen lassen, wie im Fenster; eine Byte-Reihenfolge-Markierung am Anfang wird\n"
    "übersprungen. Der Klartext wird geschrieben, wie er gelesen wurde (CR LF als LF,\n"
    "Steuerzeichen als sie selbst); nur auf ein Terminal erscheinen Steuerzeichen außer\n"
    "Tabulator und Zeilenende als Steuerzeichen-Symbole (etwa ␛), damit ein Text das\n"
    "Terminal nicht steuern kann.\n"
    "\n"
    "Was schützt: Der versiegelte Textblock ist mit XChaCha20-Poly1305 unter einem mit\n"
    "Argon2id aus dem Schlüssel abgeleiteten Schlüssel verschlüsselt; ein falscher\n"
    "Schlüssel und jede Änderung werden erkannt. Der rohe Geheimtext und der einfache\n"
    "Textblock halten nur neugierige Blicke ab, keinen, der sich Mühe gibt; ein falscher\n"
    "Schlüssel ergibt dort unbemerkt falschen Text.\n"
    "\n"
    "Der Schlüssel wird nie auf der Befehlszeile angegeben, da andere Benutzer die Argumente\n"
    "eines Prozesses lesen können.\n"
    "\n"
    "Exit-Status: 0 Erfolg, 1 abgelehnter oder fehlgeschlagener Lauf, 2 falscher Aufruf.\n";

TCliOptions ParseCliOptions(int argc, const char* const* argv) {
    TCliOptions options;
    bool haveCommand = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const auto value = [&](const char* name) {
            if (i + 1 >= argc) {
                throw TUsageError(std::string("Die Option ") + name + " braucht einen Dateinamen.");
            }
            return std::string(argv[++i]);
        };
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--in") {
            options.in = value("--in");
        } else if (arg == "--out") {
            options.out = value("--out");
        } else if (arg == "--key-file") {
            options.keyFile = value("--key-file");
        } else if (arg == "--binary") {
            options.binary = true;
        } else if (arg == "--unsealed") {
            options.unsealed = true;
        } else if (arg == "--raw") {
            options.raw = true;
        } else if (arg == "--shown") {
            options.shown = true;
        } else if ((arg == "encrypt" || arg == "decrypt") && !haveCommand) {
            options.encrypt = arg == "encrypt";
            haveCommand = true;
        } else if (arg.starts_with("--key") || arg.starts_with("-k")) {
            throw TUsageError(
                "Den Schlüssel nie auf der Befehlszeile angeben: --key-file DATEI "
                "oder die Abfrage am Terminal verwenden.");
        } else {
            // Not repeated: it may be a key typed in the wrong place.
            throw TUsageError("Unbekanntes Argument an Stelle " + std::to_string(i) +
                              " (es wird nicht wiederholt, da es ein Schlüssel sein könnte).");
        }
    }
    if (options.help) {
        return options;
    }
    if (!haveCommand) {
        throw TUsageError("Bitte „encrypt“ oder „decrypt“ angeben.");
    }
    if (int(options.raw) + int(options.shown) + int(options.unsealed) > 1) {
        throw TUsageError("--raw, --shown und --unsealed schließen einander aus.");
    }
    return options;
}

}  // namespace tarnwort::cli
