#include "ui/KeySettings.h"

#include <QSettings>

namespace {

// The shipped values, used where the settings file has none.
const char* const kShippedDefaultKey = "Sonnenblumenfeld7";
const char* const kShippedPresetKeys[] = {"Wolke", "Gärtnerei", "Wiesen", "Tau"};

}  // namespace

TKeySettings ReadKeySettings() {
    const QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tarnwort"),
                             QStringLiteral("Tarnwort"));
    QStringList shippedPresets;
    for (const char* key : kShippedPresetKeys) {
        shippedPresets << QString::fromUtf8(key);
    }
    return {settings.value(QStringLiteral("PresetKeys"), shippedPresets).toStringList(),
            settings.value(QStringLiteral("DefaultKey"), QString::fromUtf8(kShippedDefaultKey))
                .toString()};
}
