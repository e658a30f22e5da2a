// The key box's settings PresetKeys and DefaultKey, read from the application's INI file.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

struct TKeySettings {
    QStringList PresetKeys;
    QString DefaultKey;
};

// Reads the [General] section of the user's Tarnwort/Tarnwort.ini in the configuration folder
// ($XDG_CONFIG_HOME, else ~/.config); a setting that is absent takes its shipped value. Never
// writes.
TKeySettings ReadKeySettings();

// The settings file's bytes, or none: only a regular file of at most 1 MiB is read, and it is
// opened without blocking; another file is ignored with a note on stderr.
inline constexpr qint64 kMaxSettingsBytes = 1 << 20;
QByteArray ReadSettingsFile(const QString& path);

// The settings of the file's bytes: UTF-8, or Windows-1252 where they are not valid UTF-8.
// PresetKeys is a list separated by commas; DefaultKey is the whole value, commas included.
// A value in double quotes keeps its blanks and commas (\" and \\ inside stand for " and \).
TKeySettings KeySettingsOf(const QByteArray& file);
