// The key box's settings from the INI file, and the time settings of a locale.
#include "WindowTestSupport.h"
#include "ui/KeySettings.h"
#include "ui/LocaleTimeSettings.h"

#include <sys/stat.h>

#include <QComboBox>
#include <QTemporaryDir>

// Checks the way from an INI file's bytes to the key box, and from a QLocale to time settings.
// ReadSettingsFile gives a file's bytes, or none where it refuses the file; KeySettingsOf turns
// bytes into presets and a default key, so its table needs no files; ReadKeySettings is checked
// together with the box of a real TForm1. Qt Test runs the private slots, and one whose name ends
// in _data first fills the table whose rows its namesake fetches one at a time.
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
        // -1 means that no preset is selected: the default key is not among the three, so it
        // stands as free text, which a QComboBox shows only when it is editable.
        QCOMPARE(box->currentIndex(), -1);
        QCOMPARE(box->currentText(), QStringLiteral("Mein Schlüssel"));
    }

    // What the settings file holds, and what the key box gets of it.
    void keySettingsOfAFile_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("presets");
        QTest::addColumn<QString>("defaultKey");
        const QStringList shipped{"Wolke", "Gärtnerei", "Wiesen", "Tau"};
        // Empty bytes are also what ReadSettingsFile gives for a file it refuses, so this row
        // covers that case too.
        QTest::newRow("no file") << QByteArray() << shipped << "Sonnenblumenfeld7";
        // Commas split PresetKeys but not DefaultKey. PresetKeys is missing here and falls back to
        // the shipped list although the other key is set.
        QTest::newRow("a default key with commas")
            << QByteArray("[General]\nDefaultKey=Eins, zwei,drei\n") << shipped
            << "Eins, zwei,drei";
        // Quotes keep the blanks and the comma inside them, while the unquoted c loses its leading
        // blank; \" within quotes is a quote character, and the CR of the line end is no part of a
        // value.
        QTest::newRow("quoted, with its blanks")
            << QByteArray("[General]\r\nPresetKeys=\" a, b \", c\r\nDefaultKey=\" x \\\" y\"\r\n")
            << QStringList{" a, b ", "c"} << " x \" y";
        // \xE4 followed by "r" is not valid UTF-8, so the bytes are read as Windows-1252, where
        // 0x80 is the euro sign.
        QTest::newRow("Windows-1252, as older editors save it")
            << QByteArray("[General]\nPresetKeys=G\xE4rtnerei, \x80uro\nDefaultKey=Schl\xFCssel\n")
            << QStringList{"Gärtnerei", "€uro"} << "Schlüssel";
        // The mark must not hide the comment or the section after it, and the later DefaultKey
        // under [Andere] must not replace the one under [General].
        QTest::newRow("UTF-8 with a byte-order mark, comments, other sections")
            << QByteArray(
                   "\xEF\xBB\xBF; Tarnwort\n[General]\nDefaultKey=Schlüssel\n"
                   "[Andere]\nDefaultKey=nein\n")
            << shipped << "Schlüssel";
    }

    void keySettingsOfAFile() {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, presets);
        QFETCH(QString, defaultKey);
        const TKeySettings settings = KeySettingsOf(file);
        QCOMPARE(settings.PresetKeys, presets);
        QCOMPARE(settings.DefaultKey, defaultKey);
    }

    // Only a regular file of at most 1 MiB is read, opened without blocking: a FIFO in its
    // place would hold the window back before it appears, a device would be read until memory
    // runs out. The shipped values stand then.
    void onlyASmallRegularFileIsRead() {
        QTemporaryDir dir;
        const QString fifo = dir.filePath("fifo");
        // Nobody opens the FIFO for writing, so an open that waits for a writer would hang the
        // test here.
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        QVERIFY(ReadSettingsFile(fifo).isEmpty());
        QVERIFY(ReadSettingsFile("/dev/zero").isEmpty());
        QFile big(dir.filePath("big.ini"));
        QVERIFY(big.open(QIODevice::WriteOnly));
        const QByteArray line = "[General]\nDefaultKey=Groß\n";
        big.write(line);
        // Extends the file with zero bytes to one byte over the limit; its readable first lines
        // must not be used even so.
        big.resize(kMaxSettingsBytes + 1);
        big.close();
        QVERIFY(ReadSettingsFile(big.fileName()).isEmpty());
        // One byte less is exactly the limit and is read. The zero bytes follow the line, hence
        // startsWith.
        QVERIFY(big.resize(kMaxSettingsBytes));
        QVERIFY(ReadSettingsFile(big.fileName()).startsWith(line));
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
        // The only row with the mark before the time, as Finnish is the only one with a dot.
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
        // Compared with QLocale's own text, so the test holds whatever wording the locale data
        // has.
        QCOMPARE(QString::fromStdString(s.am), l.amText());
    }
};

// Supplies main with the application object, which must exist before TForm1 creates widgets.
QTEST_MAIN(SettingsTest)
#include "SettingsTest.moc"
