#include "ui/LocaleTimeSettings.h"

#include <QLocale>
#include <QString>

tarnwort::TTimeSettings TimeSettingsOf(const QLocale& locale) {
    // For instance "HH:mm:ss t" (German) or "h:mm:ss AP t" (US English).
    const QString format = locale.timeFormat(QLocale::LongFormat);
    tarnwort::TTimeSettings settings;
    const qsizetype hour = format.indexOf(QLatin1Char('h'), 0, Qt::CaseInsensitive);
    const qsizetype ap = format.indexOf(QLatin1String("ap"), 0, Qt::CaseInsensitive);
    const qsizetype mark = ap >= 0 ? ap : format.indexOf(QLatin1Char('a'), 0, Qt::CaseInsensitive);
    settings.twelveHour = mark >= 0;
    settings.leadingZero =
        hour >= 0 && format.mid(hour, 2).compare(QLatin1String("hh"), Qt::CaseInsensitive) == 0;
    if (hour >= 0) {
        qsizetype i = hour;
        while (i < format.size() && format[i].toLower() == QLatin1Char('h')) {
            ++i;
        }
        // A letter after the hour (Korean "h시 m분") is a unit word, not a separator.
        if (i < format.size() && !format[i].isLetterOrNumber() && format[i] != QLatin1Char('\'')) {
            settings.separator = QString(format[i]).toStdString();
        }
    }
    settings.am = locale.amText().toStdString();
    settings.pm = locale.pmText().toStdString();
    settings.markBefore = settings.twelveHour && hour >= 0 && mark < hour;
    return settings;
}
