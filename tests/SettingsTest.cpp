// The key box's settings from the INI file, and the time settings of a locale.
#include "WindowTestSupport.h"
#include "ui/KeySettings.h"
#include "ui/LocaleTimeSettings.h"

#include <QComboBox>

class SettingsTest : public QObject {
    Q_OBJECT

  private slots:
    // CTest points the configuration folder at tests/data/settings.
    void keyBoxFromTheSettingsFile() {
        const TKeySettings settings = ReadKeySettings();
        QCOMPARE(settings.PresetKeys, (QStringList{"Eins", "Zwei", "Drei"}));
        QCOMPARE(settings.DefaultKey, QStringLiteral("Mein Schlüssel"));
        TForm1 form;
        auto* box = windowtest::control<QComboBox>(form, "Schluessel");
        QCOMPARE(box->count(), 3);
        QCOMPARE(box->currentIndex(), -1);
        QCOMPARE(box->currentText(), QStringLiteral("Mein Schlüssel"));
    }

    void timeSettingsOfLocales_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("twelveHour");
        QTest::addColumn<bool>("leadingZero");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<bool>("markBefore");
        QTest::newRow("German") << "de_DE" << false << true << ":" << false;
        QTest::newRow("US English") << "en_US" << true << false << ":" << false;
        QTest::newRow("Finnish") << "fi_FI" << false << false << "." << false;
        QTest::newRow("Korean") << "ko_KR" << true << false << ":" << true;
    }

    void timeSettingsOfLocales() {
        QFETCH(QString, locale);
        QFETCH(bool, twelveHour);
        QFETCH(bool, leadingZero);
        QFETCH(QString, separator);
        QFETCH(bool, markBefore);
        const QLocale l(locale);
        const tarnwort::TTimeSettings s = TimeSettingsOf(l);
        QCOMPARE(s.twelveHour, twelveHour);
        QCOMPARE(s.leadingZero, leadingZero);
        QCOMPARE(QString::fromStdString(s.separator), separator);
        QCOMPARE(s.markBefore, markBefore);
        QCOMPARE(QString::fromStdString(s.am), l.amText());
    }
};

QTEST_MAIN(SettingsTest)
#include "SettingsTest.moc"
