#include "cli/CliOptions.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwort::cli {

const char* const kHelpText =
    "Aufruf: tarnwort-cli encrypt|decrypt [OPTIONEN] [DATEI]\n"
    "\n"
    "Verschlüsselt oder entschlüsselt einen Text mit einem Schlüssel, wie Tarnwort.\n"
    "\n"
    "  encrypt            liest den Klartext und schreibt den Geheimtext als versiegelten\n"
    "                     Textblock\n"
    "  decrypt            liest einen Textblock, versiegelt oder einfach (irgendwo in der\n"
    "                     Eingabe), und schreibt den Klartext\n"
    "\n"
    "Optionen (auch als --option=WERT):\n"
    "  DATEI, -i, --in DATEI\n"
    "                     liest aus DATEI statt von der Standardeingabe („-“: von ihr)\n"
    "  -o, --out DATEI    schreibt nach DATEI statt auf die Standardausgabe („-“: auf sie);\n"
    "                     bei einem Fehler bleibt DATEI unverändert\n"
    "  --key-file DATEI   der Schlüssel steht in DATEI (siehe unten)\n"
    "  --key-fd N         der Schlüssel kommt auf dem offenen Dateideskriptor N, für Skripte\n"
    "                     (wie aus einer Schlüsseldatei); ohne --key-file und --key-fd wird\n"
    "                     er am Terminal ohne Echo abgefragt, beim Verschlüsseln zweimal\n"
    "  --binary           Klartext als Bytes, wie sie sind (sonst UTF-8-Text mit LF): für\n"
    "                     8-Bit-Texte aus den Bytes 1 bis 254, die das Verfahren sicher\n"
    "                     wiederherstellt; der Schlüssel sind dann die Bytes der\n"
    "                     Schlüsseldatei, wie sie dastehen\n"
    "  --unsealed         Geheimtext als einfachen Textblock (nur mit Prüfsumme), für ältere\n"
    "                     Versionen von Tarnwort\n"
    "  --raw              Geheimtext als rohe Bytes statt als Textblock\n"
    "  --shown            Geheimtext, wie das Fenster ihn zeigt und kopiert (UTF-8)\n"
    "  --sealed-only, --nur-versiegelt\n"
    "                     decrypt nimmt nur einen versiegelten Textblock\n"
    "  --version          zeigt die Version\n"
    "  --help             zeigt diese Hilfe\n"
    "\n"
    "Ohne --binary sind Klartext und Schlüssel UTF-8 und müssen sich in Windows-1252\n"
    "darstellen lassen, wie im Fenster; eine Byte-Reihenfolge-Markierung am Anfang wird\n"
    "übersprungen. Der Klartext wird geschrieben, wie er gelesen wurde (CR LF als LF,\n"
    "Steuerzeichen als sie selbst); nur auf ein Terminal erscheinen Steuerzeichen außer\n"
    "Tabulator und Zeilenende als Steuerzeichen-Symbole (etwa ␛), damit ein Text das\n"
    "Terminal nicht steuern kann. Rohe Bytes (encrypt --raw, decrypt --binary) gehen nie\n"
    "an ein Terminal.\n"
    "\n"
    "Die Schlüsseldatei: der Schlüssel ist ihr Inhalt ohne das eine Zeilenende (LF oder\n"
    "CR LF) am Schluss. Ohne --binary wird er gelesen wie der Text: eine\n"
    "Byte-Reihenfolge-Markierung am Anfang fällt weg, jedes Zeilenende im Inneren wird\n"
    "CR LF, ein Nullbyte bleibt ein Byte 0. Mit --binary sind alle übrigen Bytes der\n"
    "Schlüssel, wie sie dastehen, auch eine Markierung und Nullbytes.\n"
    "\n"
    "Was schützt: Der versiegelte Textblock ist mit XChaCha20-Poly1305 unter einem mit\n"
    "Argon2id aus dem Schlüssel abgeleiteten Schlüssel verschlüsselt; ein falscher\n"
    "Schlüssel und jede Änderung werden erkannt. Der rohe Geheimtext und der einfache\n"
    "Textblock halten nur neugierige Blicke ab, keinen, der sich Mühe gibt; ein falscher\n"
    "Schlüssel ergibt dort unbemerkt falschen Text. decrypt meldet einen einfachen\n"
    "Textblock auf der Fehlerausgabe.\n"
    "\n"
    "Der Schlüssel wird nie auf der Befehlszeile angegeben, da andere Benutzer die Argumente\n"
    "eines Prozesses lesen können.\n"
    "\n"
    "Exit-Status: 0 Erfolg, 1 abgelehnter oder fehlgeschlagener Lauf, 2 falscher Aufruf.\n"
    "\n"
    "Beispiele:\n"
    "  tarnwort-cli encrypt brief.txt -o brief.block\n"
    "                     verschlüsselt eine Datei; fragt zweimal nach dem Schlüssel\n"
    "  tarnwort-cli decrypt brief.block\n"
    "                     zeigt den Klartext eines erhaltenen Textblocks (auch einer ganzen\n"
    "                     gespeicherten Mail) am Bildschirm; fragt einmal\n"
    "  tarnwort-cli encrypt --key-file schluessel.txt < brief.txt > brief.block\n"
    "                     in einem Skript: der Schlüssel aus einer Datei, ohne Abfrage\n";

// Joined from adjacent literals, so TARNWORT_VERSION has to be defined as a string literal.
const char* const kVersionText = "tarnwort-cli " TARNWORT_VERSION "\n";

namespace {

// The options that take a value, in their long and short forms.
struct TValueOption {
    std::string_view name;
    // Empty where there is no short form. The lookup has to skip an empty one, or an empty
    // argument would match --key-file.
    std::string_view shortName;
    // A pointer to member, so that one loop can store the value of whichever option matched.
    std::optional<std::string> TCliOptions::*field;
};
// --key-fd takes a value too but is handled on its own, because its text is turned into a number
// first.
constexpr TValueOption kValueOptions[] = {
    {"--in", "-i", &TCliOptions::in},
    {"--out", "-o", &TCliOptions::out},
    {"--key-file", "", &TCliOptions::keyFile},
};

// Every option there is, for the closest one to a mistyped option.
constexpr std::string_view kOptions[] = {
    "--in",     "-i",         "--out",     "-o",      "--key-file",    "--key-fd",
    "--binary", "--unsealed", "--raw",     "--shown", "--sealed-only", "--nur-versiegelt",
    "--help",   "-h",         "--version", "-V"};

// A word that looks like an option (a - or -- word of letters, digits and hyphens) is one that
// was mistyped, and may be named; anything else may be a key typed in the wrong place.
bool looksLikeOption(std::string_view arg) {
    // A lone - is too short and -- is the separator, so neither counts. An inline value has been
    // cut off by now: of --foo=bar only --foo is judged.
    if (arg.size() < 2 || arg.size() > 40 || arg[0] != '-' || arg == "--") {
        return false;
    }
    for (const char c : arg) {
        // Spelled out as ASCII ranges, so the locale has no say and a byte of a UTF-8 umlaut
        // fails.
        const bool fits =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        if (!fits) {
            return false;
        }
    }
    return true;
}

// The edit distance of two short words (insertions, deletions, substitutions).
std::size_t distance(std::string_view a, std::string_view b) {
    // One row of the usual table is enough: after round i, row[j] is the distance from the first i
    // characters of a to the first j of b.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        row[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // Keeps the previous round's row[j - 1], which the inner loop has overwritten by the time
        // a substitution needs it.
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            // Here row[j] is still the previous round's value (a deletion), while row[j - 1] is
            // already this round's (an insertion). Two swapped letters count as two edits:
            // --key-fiel is 2 away from --key-file.
            row[j] =
                std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The option closest to a mistyped one, where one is near enough (two edits, one for a word
// of up to four characters; none for a single letter); empty where none is.
std::string_view closestOption(std::string_view arg) {
    const std::size_t nearEnough = arg.size() <= 2 ? 0 : arg.size() <= 4 ? 1 : 2;
    std::string_view closest;
    // One more than allowed, so that the strict comparison below accepts exactly nearEnough edits.
    // For a word like -x it is 1, which no distance above 0 can beat, so nothing is suggested.
    std::size_t best = nearEnough + 1;
    for (const std::string_view option : kOptions) {
        // On a tie the earlier entry of kOptions stays: -in is one edit from both --in and -i, and
        // --in is offered.
        if (const std::size_t d = distance(arg, option); d > 0 && d < best) {
            closest = option;
            best = d;
        }
    }
    return closest;
}

// The first word is the command, never a key: one within two edits of a command, in English or
// in German, is named with the command meant; any other is not repeated, as it may be a file
// given without its command.
TUsageError unknownCommand(std::string_view arg) {
    struct TCommand {
        std::string_view word;
        std::string_view command;
    };
    constexpr TCommand kCommands[] = {{"encrypt", "encrypt"},
                                      {"decrypt", "decrypt"},
                                      {"verschluesseln", "encrypt"},
                                      {"entschluesseln", "decrypt"}};
    std::string_view meant;
    std::size_t best = 3;
    for (const TCommand& c : kCommands) {
        if (const std::size_t d = distance(arg, c.word); d < best) {
            meant = c.command;
            best = d;
        }
    }
    if (!meant.empty()) {
        return TUsageError("Unbekannter Befehl „" + std::string(arg) + "“. Meinten Sie „" +
                           std::string(meant) + "“?");
    }
    return TUsageError(
        "Unbekanntes Argument an Stelle 1 (es wird nicht wiederholt, da es ein Schlüssel sein "
        "könnte); zuerst „encrypt“ oder „decrypt“ angeben.");
}

// The refusal of an option that does not exist: named, with the closest one.
TUsageError unknownOption(std::string_view arg) {
    // Repeats the word, so callers must have checked it with looksLikeOption first.
    std::string message = "Unbekannte Option „" + std::string(arg) + "“.";
    if (const std::string_view closest = closestOption(arg); !closest.empty()) {
        message += " Meinten Sie „" + std::string(closest) + "“?";
    }
    return TUsageError(message);
}

int descriptorOf(const std::string& value) {
    int fd = -1;
    // from_chars skips no spaces and reports empty or overflowing input as an error. Comparing end
    // with the end of the text refuses leftovers such as 7a, and the sign check refuses -1.
    // Whether the descriptor is open is not tested here.
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), fd);
    if (error != std::errc() || end != value.data() + value.size() || fd < 0) {
        throw TUsageError("--key-fd braucht die Nummer eines offenen Dateideskriptors.");
    }
    return fd;
}

}  // namespace

TCliOptions ParseCliOptions(int argc, const char* const* argv) {
    TCliOptions options;
    bool haveCommand = false;
    bool onlyFiles = false;  // after "--"
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // --name=value is --name value.
        std::optional<std::string> inlineValue;
        if (!onlyFiles && arg.starts_with("--")) {
            if (const std::size_t eq = arg.find('='); eq != std::string_view::npos) {
                inlineValue = std::string(arg.substr(eq + 1));
                arg = arg.substr(0, eq);
            }
        }
        const auto value = [&](std::string_view name) {
            if (inlineValue) {
                return *inlineValue;
            }
            if (i + 1 >= argc) {
                throw TUsageError("Die Option " + std::string(name) + " braucht einen Wert.");
            }
            return std::string(argv[++i]);
        };
        const auto flag = [&](bool& field) {
            if (inlineValue) {
                throw TUsageError("Die Option " + std::string(arg) + " nimmt keinen Wert.");
            }
            field = true;
        };
        const TValueOption* valueOption = nullptr;
        for (const TValueOption& o : kValueOptions) {
            if (!onlyFiles && (arg == o.name || (!o.shortName.empty() && arg == o.shortName))) {
                valueOption = &o;
            }
        }
        if (valueOption != nullptr) {
            options.*(valueOption->field) = value(valueOption->name);
            if (valueOption->name == "--key-file") {
                options.keyFileArgument = i;
            }
        } else if (onlyFiles || arg == "-" || !arg.starts_with('-')) {
            if ((arg == "encrypt" || arg == "decrypt") && !haveCommand && !onlyFiles) {
                options.encrypt = arg == "encrypt";
                haveCommand = true;
            } else if (haveCommand && !options.in) {
                options.in = std::string(arg);  // the input file as a plain argument
                options.inArgument = i;
            } else if (!haveCommand && !onlyFiles) {
                throw unknownCommand(arg);
            } else {
                // Not repeated: it may be a key typed in the wrong place.
                throw TUsageError("Unbekanntes Argument an Stelle " + std::to_string(i) +
                                  " (es wird nicht wiederholt, da es ein Schlüssel sein könnte).");
            }
        } else if (arg == "--") {
            onlyFiles = true;
        } else if (arg == "--help" || arg == "-h") {
            flag(options.help);
        } else if (arg == "--version" || arg == "-V") {
            flag(options.version);
        } else if (arg == "--key-fd") {
            options.keyFd = descriptorOf(value("--key-fd"));
        } else if (arg == "--binary") {
            flag(options.binary);
        } else if (arg == "--unsealed") {
            flag(options.unsealed);
        } else if (arg == "--raw") {
            flag(options.raw);
        } else if (arg == "--shown") {
            flag(options.shown);
        } else if (arg == "--sealed-only" || arg == "--nur-versiegelt") {
            flag(options.sealedOnly);
        } else if (looksLikeOption(arg) && !closestOption(arg).empty()) {
            throw unknownOption(arg);  // a mistyped option, --key-fiel too
        } else if (arg.starts_with("--key") || arg.starts_with("-k")) {
            throw TUsageError(
                "Den Schlüssel nie auf der Befehlszeile angeben: --key-file DATEI, --key-fd N "
                "oder die Abfrage am Terminal verwenden.");
        } else if (looksLikeOption(arg)) {
            throw unknownOption(arg);
        } else {
            throw TUsageError("Unbekanntes Argument an Stelle " + std::to_string(i) +
                              " (es wird nicht wiederholt, da es ein Schlüssel sein könnte).");
        }
    }
    if (options.help || options.version) {
        return options;
    }
    if (!haveCommand) {
        throw TUsageError("Bitte „encrypt“ oder „decrypt“ angeben.");
    }
    if (int(options.raw) + int(options.shown) + int(options.unsealed) > 1) {
        throw TUsageError("--raw, --shown und --unsealed schließen einander aus.");
    }
    if (options.keyFile && options.keyFd) {
        throw TUsageError("--key-file und --key-fd schließen einander aus.");
    }
    if (options.sealedOnly && (options.encrypt || options.raw || options.shown)) {
        throw TUsageError("--sealed-only gilt nur für decrypt mit einem Textblock.");
    }
    for (std::optional<std::string>* path : {&options.in, &options.out}) {
        if (*path == "-") {
            path->reset();  // standard input or output
        }
    }
    return options;
}

}  // namespace tarnwort::cli
