#include "ui/KeySettings.h"

#include "text/Cp1252.h"

#include <QFile>
#include <QStandardPaths>
#include <QStringDecoder>

namespace {

// The shipped values, used where the settings file has none.
const char* const kShippedDefaultKey = "Sonnenblumenfeld7";
const char* const kShippedPresetKeys[] = {"Wolke", "Gärtnerei", "Wiesen", "Tau"};

// Files saved by older editors are often Windows-1252; their umlauts are not valid UTF-8.
QString decoded(const QByteArray& file) {
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8(file);
    if (utf8.hasError()) {
        const std::u16string wide =
            tarnwort::cp1252::decode({file.constData(), static_cast<std::size_t>(file.size())});
        text = QString::fromStdU16String(wide);
    }
    if (text.startsWith(QChar(0xFEFF))) {
        text.remove(0, 1);
    }
    return text;
}

QString unquoted(QString value) {
    value = value.trimmed();
    if (value.size() < 2 || !value.startsWith(u'"') || !value.endsWith(u'"')) {
        return value;
    }
    QString inner;
    for (qsizetype i = 1; i + 1 < value.size(); ++i) {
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
    for (const char* key : kShippedPresetKeys) {
        settings.PresetKeys << QString::fromUtf8(key);
    }
    settings.DefaultKey = QString::fromUtf8(kShippedDefaultKey);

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
        const qsizetype equals = line.indexOf(u'=');
        if (section != QStringLiteral("General") || equals < 0) {
            continue;
        }
        const QString name = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1);
        if (name == QStringLiteral("DefaultKey")) {
            settings.DefaultKey = unquoted(value);
        } else if (name == QStringLiteral("PresetKeys")) {
            settings.PresetKeys = listOf(value);
        }
    }
    return settings;
}

TKeySettings ReadKeySettings() {
    QFile file(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
               QStringLiteral("/Tarnwort/Tarnwort.ini"));
    return KeySettingsOf(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
}
