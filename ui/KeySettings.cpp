/*
 * Reads the key settings in stages: the file's bytes come in under a size limit, are decoded to
 * text, and are then walked line by line over the shipped values. A file that cannot be opened or
 * is ignored yields no bytes, and parsing no bytes leaves the shipped values standing, so callers
 * get usable settings without an error to handle. Lists are split at commas with quotes and
 * escapes left intact, and each item is unquoted afterwards.
 */
#include "ui/KeySettings.h"

#include "app/ShippedKeys.h"
#include "text/Cp1252.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QStandardPaths>
#include <QStringDecoder>

#include <cerrno>
#include <cstdio>

namespace {

// Files saved by older editors are often Windows-1252; their umlauts are not valid UTF-8.
QString decoded(const QByteArray& file) {
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8(file);
    if (utf8.hasError()) {
        // A single invalid sequence sends the whole file through Windows-1252, so in a file that
        // mixes both encodings a UTF-8 umlaut comes out as two characters.
        const std::u16string wide =
            tarnwort::cp1252::decode({file.constData(), static_cast<std::size_t>(file.size())});
        text = QString::fromStdU16String(wide);
    }
    // A byte order mark left in front would keep a first line such as [General] from starting with
    // its bracket.
    if (text.startsWith(QChar(0xFEFF))) {
        text.remove(0, 1);
    }
    return text;
}

QString unquoted(QString value) {
    value = value.trimmed();
    // A lone quote both starts and ends the value, hence the length check.
    if (value.size() < 2 || !value.startsWith(u'"') || !value.endsWith(u'"')) {
        return value;
    }
    QString inner;
    for (qsizetype i = 1; i + 1 < value.size(); ++i) {
        // The bound keeps the closing quote from being taken as escaped: "a\" gives a\, while
        // "a\"b" gives a"b.
        if (value[i] == u'\\' && i + 2 < value.size()) {
            ++i;
        }
        inner += value[i];
    }
    return inner;
}

// Items separated by commas outside double quotes.
QStringList listOf(const QString& value) {
    QStringList items;
    // A blank value means no preset keys, not one empty key; a trailing comma does add an empty
    // item.
    if (value.trimmed().isEmpty()) {
        return items;
    }
    QString item;
    bool quoted = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == u',' && !quoted) {
            items << unquoted(item);
            item.clear();
            continue;
        }
        if (c == u'"') {
            quoted = !quoted;
        } else if (c == u'\\' && quoted && i + 1 < value.size()) {
            // The pair is copied with its backslash, so that an escaped quote does not end the
            // quoted part and unquoted() can still resolve it.
            item += c;
            item += value[++i];
            continue;
        }
        item += c;
    }
    items << unquoted(item);
    return items;
}

}  // namespace

TKeySettings KeySettingsOf(const QByteArray& file) {
    TKeySettings settings;
    // The shipped values, used where the settings file has none.
    for (const std::string_view key : tarnwort::kShippedPresetKeys) {
        settings.PresetKeys << QString::fromUtf8(key.data(), qsizetype(key.size()));
    }
    settings.DefaultKey = QString::fromUtf8(tarnwort::kShippedDefaultKey.data(),
                                            qsizetype(tarnwort::kShippedDefaultKey.size()));

    // Lines before the first section header count as [General].
    QString section = QStringLiteral("General");
    for (QString line : decoded(file).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#')) {
            continue;
        }
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        // Only the first equals sign splits the line, so DefaultKey=a=b gives a=b.
        const qsizetype equals = line.indexOf(u'=');
        if (section != QStringLiteral("General") || equals < 0) {
            continue;
        }
        const QString name = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1);
        if (name == QStringLiteral("DefaultKey")) {
            settings.DefaultKey = unquoted(value);
        } else if (name == QStringLiteral("PresetKeys")) {
            // Replaces the shipped list instead of adding to it; when the name is repeated, the
            // last line wins.
            settings.PresetKeys = listOf(value);
        }
    }
    return settings;
}

QByteArray ReadSettingsFile(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    // Non-blocking, so that a FIFO in its place cannot hold the window back.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return {};  // no settings file: the shipped values
    }
    QByteArray bytes;
    const char* ignored = nullptr;
    struct stat info {};
    // Asked of the open descriptor, so the answer holds for the very file that is read.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ignored = "ist keine gewöhnliche Datei";
    } else if (info.st_size > kMaxSettingsBytes) {
        ignored = "ist größer als 1 MiB";
    } else {
        bytes.resize(qsizetype(info.st_size));
        qsizetype filled = 0;
        // A read may deliver less than asked for. If the file has shrunk or a read fails, the
        // bytes gathered so far are kept.
        while (filled < bytes.size()) {
            const ssize_t got =
                ::read(fd, bytes.data() + filled, std::size_t(bytes.size() - filled));
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                break;
            }
            filled += got;
        }
        bytes.resize(filled);
    }
    ::close(fd);
    if (ignored != nullptr) {
        std::fprintf(stderr,
                     "Tarnwort: Die Einstellungsdatei „%s“ %s und wird nicht gelesen; es gelten "
                     "die mitgelieferten Schlüssel.\n",
                     name.constData(), ignored);
    }
    return bytes;
}

TKeySettings ReadKeySettings() {
    return KeySettingsOf(
        ReadSettingsFile(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                         QStringLiteral("/Tarnwort/Tarnwort.ini")));
}
