// The key box's settings PresetKeys and DefaultKey, read from the application's INI file.
#pragma once

#include <QString>
#include <QStringList>

struct TKeySettings {
    QStringList PresetKeys;
    QString DefaultKey;
};

// Reads the user's Tarnwort.ini (QSettings, INI format, user scope); a setting that is absent
// takes its shipped value. Never writes.
TKeySettings ReadKeySettings();
