// The words for the C library's reasons, in every message of the command line: German, and the
// C library's English.
#include "cli/CliFileSupport.h"
#include "cli/CliFiles.h"
#include "text/CommandError.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace tarnwort::cli {

TWords FileErrorReason(int error) {
    const char* english = ::strerrordesc_np(error);
    const std::string number = std::to_string(error);
    // The causes the programs meet, in German; any other is named by its number rather than
    // in the C library's English.
    static const struct {
        int error;
        const char* reason;
    } kReasons[] = {
        {ENOENT, "Datei oder Ordner nicht gefunden"},
        {EACCES, "keine Berechtigung"},
        {EPERM, "keine Berechtigung"},
        {EISDIR, "das ist ein Ordner"},
        {ENOTDIR, "ein Teil des Pfads ist kein Ordner"},
        {ENOSPC, "kein Platz mehr auf dem Datenträger"},
        {EDQUOT, "kein Platz mehr auf dem Datenträger"},
        {EROFS, "das Dateisystem ist schreibgeschützt"},
        {ENAMETOOLONG, "der Name ist zu lang"},
        {EFBIG, "die Datei wird zu groß"},
        {ELOOP, "zu viele symbolische Verknüpfungen"},
        {EIO, "Ein-/Ausgabefehler"},
        {ENXIO, "niemand nimmt die Daten entgegen"},
        {ECONNREFUSED, "niemand nimmt die Daten entgegen"},
        {EPIPE, "der Empfänger hat geschlossen"},
        {EEXIST, "ein anderes Programm hat den Namen inzwischen belegt"},
        {EBUSY, "die Datei oder das Gerät ist belegt"},
        {ETXTBSY, "die Datei wird gerade ausgeführt"},
        {EAGAIN, "die Eingabe liefert gerade nichts, da sie ohne Warten geöffnet ist"},
        {EBADF, "der Deskriptor ist nicht offen"},
        {EINVAL, "ungültiger Wert"},
        {EMFILE, "zu viele offene Dateien"},
        {ENFILE, "zu viele offene Dateien"},
        {ENOMEM, "zu wenig Arbeitsspeicher"},
        {EOPNOTSUPP, "vom Dateisystem nicht unterstützt"},
        {EXDEV, "auf einem anderen Dateisystem"},
        {ENODEV, "kein solches Gerät"},
        {ENOTSOCK, "das ist kein Socket"},
        {ECONNRESET, "der Empfänger hat die Verbindung getrennt"},
        {ENOTCONN, "keine Verbindung"},
        {ETIMEDOUT, "Zeitüberschreitung"},
        {ESTALE, "die Datei auf dem Netzlaufwerk gilt nicht mehr"},
        {EOVERFLOW, "die Datei ist zu groß für dieses Programm"},
        {ESPIPE, "in der Datei lässt sich nicht springen"},
        {EINTR, "unterbrochen"},
        {ENOTEMPTY, "der Ordner ist nicht leer"},
        {EMLINK, "zu viele Verknüpfungen"},
        {ENOLCK, "keine Sperre verfügbar"},
        {ENOSYS, "vom System nicht unterstützt"},
    };
    for (const auto& r : kReasons) {
        if (r.error == error) {
            return {r.reason, english != nullptr ? english : "error " + number};
        }
    }
    return {"Systemfehler " + number, "system error " + number};
}

[[noreturn]] void FileError(TReason reason, const std::string& path, int error) {
    throw TCommandError(reason, {path, FileErrorReason(error)});
}

}  // namespace tarnwort::cli
