// The main window as it starts: title, geometry, texts, fonts, key box, focus and Tab cycle.
#include "WindowTestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

using windowtest::control;

class MainWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void titleAndGeometry() {
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.windowTitle(), QStringLiteral("Verschlüsselungstool Rev 1.6"));
        QCOMPARE(form.pos(), QPoint(318, 191));
        QCOMPARE(form.size(), QSize(683, 483));
        QVERIFY(!form.windowIcon().isNull());
        QCOMPARE(form.windowIcon().availableSizes().value(0), QSize(32, 32));
    }

    // Where Tarnwort is installed, the theme's icon takes the built-in one's place once the
    // window shows.
    void themeIconOnceShown() {
        QTemporaryDir theme;
        QDir(theme.path()).mkpath(QStringLiteral("hicolor/48x48/apps"));
        QFile index(theme.filePath(QStringLiteral("hicolor/index.theme")));
        QVERIFY(index.open(QIODevice::WriteOnly));
        index.write(
            "[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps\n\n"
            "[48x48/apps]\nSize=48\nType=Fixed\n");
        index.close();
        QImage picture(48, 48, QImage::Format_ARGB32);
        picture.fill(Qt::darkGreen);
        QVERIFY(picture.save(theme.filePath(QStringLiteral("hicolor/48x48/apps/tarnwort.png"))));
        const auto restore =
            qScopeGuard([paths = QIcon::themeSearchPaths(), name = QIcon::themeName()] {
                QIcon::setThemeSearchPaths(paths);
                QIcon::setThemeName(name);
            });
        QIcon::setThemeSearchPaths({theme.path()});
        QIcon::setThemeName(QStringLiteral("hicolor"));
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTRY_COMPARE(form.windowIcon().availableSizes(), QList<QSize>{QSize(48, 48)});
    }

    void controlGeometry_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("rect");
        QTest::newRow("Button1") << "Button1" << QRect(32, 416, 121, 25);
        QTest::newRow("Button2") << "Button2" << QRect(32, 448, 121, 25);
        QTest::newRow("Eingabe") << "Eingabe" << QRect(32, 80, 289, 329);
        QTest::newRow("Ausgabe") << "Ausgabe" << QRect(352, 80, 305, 329);
        QTest::newRow("ProgressBar1") << "ProgressBar1" << QRect(184, 448, 473, 17);
        QTest::newRow("Schluessel") << "Schluessel" << QRect(184, 416, 473, 21);
        // Labels size themselves to their text; their left and top edges stay.
        QTest::newRow("Label1") << "Label1" << QRect(40, 24, 0, 0);
        QTest::newRow("Label2") << "Label2" << QRect(32, 56, 0, 0);
        QTest::newRow("Label3") << "Label3" << QRect(352, 56, 0, 0);
        QTest::newRow("Label5") << "Label5" << QRect(368, 32, 0, 0);
        QTest::newRow("Label4") << "Label4" << QRect(536, 32, 0, 0);
    }

    void controlGeometry() {
        QFETCH(QString, name);
        QFETCH(QRect, rect);
        TForm1 form;
        form.show();
        auto* widget = form.findChild<QWidget*>(name);
        QVERIFY(widget != nullptr);
        const QRect before = widget->geometry();
        if (rect.width() == 0) {
            QCOMPARE(before.topLeft(), rect.topLeft());
        } else {
            QCOMPARE(before, rect);
        }
        // Resizing and maximising move no control.
        form.resize(400, 300);
        QCOMPARE(widget->geometry(), before);
        form.showMaximized();
        QCOMPARE(widget->geometry(), before);
    }

    void scrollBarsWhenSmaller() {
        TForm1 form;
        form.show();
        auto* area = control<QScrollArea>(form, "scrollArea");
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTRY_VERIFY(!area->horizontalScrollBar()->isVisible());
        QTRY_VERIFY(!area->verticalScrollBar()->isVisible());
        form.resize(600, 400);
        QTRY_VERIFY(area->horizontalScrollBar()->isVisible());
        QTRY_VERIFY(area->verticalScrollBar()->isVisible());
    }

    void textsAtStart() {
        TForm1 form;
        QCOMPARE(control<TAnsiMemo>(form, "Eingabe")->text(),
                 std::string("Hier den zu verschl\xFCsselnden Text eingeben\r\n\r\n"
                             "https://www.tarnwort.example/anleitung\r\n"));
        QCOMPARE(control<TAnsiMemo>(form, "Ausgabe")->text(),
                 std::string("Hier den zu entschl\xFCsselnden Text eingeben\r\n\r\n"
                             "https://www.tarnwort.example/hilfe\r\n"));
        QCOMPARE(control<QLabel>(form, "Label1")->text(),
                 QStringLiteral("Ver - Entschlüsselungstool"));
        QCOMPARE(control<QLabel>(form, "Label2")->text(),
                 QStringLiteral("Eingabe der zu verschlüsselnden Daten:"));
        QCOMPARE(control<QLabel>(form, "Label3")->text(),
                 QStringLiteral("Eingabe der zu entschlüssenden Daten:"));
        QCOMPARE(control<QLabel>(form, "Label4")->text(), QString());
        QCOMPARE(control<QPushButton>(form, "Button1")->text(), QStringLiteral("Verschlüsseln"));
        QCOMPARE(control<QPushButton>(form, "Button2")->text(), QStringLiteral("Entschlüsseln"));
        auto* bar = control<QProgressBar>(form, "ProgressBar1");
        QCOMPARE(bar->minimum(), 0);
        QCOMPARE(bar->maximum(), 100);
        QCOMPARE(bar->value(), 0);
        QVERIFY(!bar->isTextVisible());
        QCOMPARE(bar->focusPolicy(), Qt::NoFocus);
    }

    void fonts_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("family");  // the family as it resolves here
        QTest::addColumn<int>("pointSize");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<bool>("underline");
        QTest::newRow("Label1") << "Label1"
                                << "Liberation Sans" << 14 << true << true << false;
        QTest::newRow("Button1") << "Button1"
                                 << "Liberation Sans" << 12 << true << true << false;
        QTest::newRow("Button2") << "Button2"
                                 << "Liberation Sans" << 12 << true << true << false;
        QTest::newRow("Label5") << "Label5"
                                << "" << 10 << true << false << true;
        QTest::newRow("Label2") << "Label2"
                                << "" << 8 << false << false << false;
        QTest::newRow("Eingabe") << "Eingabe"
                                 << "" << 8 << false << false << false;
        QTest::newRow("Schluessel") << "Schluessel"
                                    << "" << 8 << false << false << false;
    }

    void fonts() {
        QFETCH(QString, name);
        QFETCH(QString, family);
        QFETCH(int, pointSize);
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        QFETCH(bool, underline);
        TForm1 form;
        const QFont font = form.findChild<QWidget*>(name)->font();
        if (!family.isEmpty()) {
            QCOMPARE(QFontInfo(font).family(), family);
        }
        QCOMPARE(font.pointSize(), pointSize);
        QCOMPARE(font.bold(), bold);
        QCOMPARE(font.italic(), italic);
        QCOMPARE(font.underline(), underline);
    }

    void keyBoxAtStart() {
        TForm1 form;
        auto* box = control<QComboBox>(form, "Schluessel");
        QVERIFY(box->isEditable());
        QCOMPARE(box->insertPolicy(), QComboBox::NoInsert);
        QCOMPARE(box->count(), 4);
        const QStringList presets{"Wolke", QStringLiteral("Gärtnerei"), "Wiesen", "Tau"};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(box->itemText(i), presets[i]);
        }
        QCOMPARE(box->currentIndex(), -1);
        QCOMPARE(box->currentText(), QStringLiteral("Sonnenblumenfeld7"));
        box->setCurrentIndex(2);
        QCOMPARE(box->currentText(), QStringLiteral("Wiesen"));
        // Typing never adds to the list.
        box->setFocus();
        box->lineEdit()->selectAll();
        QTest::keyClicks(box, "Eigener");
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(box->count(), 4);
    }

    void focusAndTabCycle() {
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCOMPARE(QApplication::focusWidget(), control<QWidget>(form, "Button1"));
        const char* cycle[] = {"Button2", "Eingabe", "Ausgabe", "Schluessel", "Button1"};
        for (const char* name : cycle) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focus = QApplication::focusWidget();
            // The key box's line edit holds the focus for the box.
            while (focus != nullptr && focus->objectName().isEmpty()) {
                focus = focus->parentWidget();
            }
            QCOMPARE(focus, control<QWidget>(form, name));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), control<QWidget>(form, "Schluessel"));
    }

    void memoKeys() {
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        auto* memo = control<TAnsiMemo>(form, "Eingabe");
        memo->setText("");
        memo->setFocus();
        QTest::keyClicks(memo, "ab");
        QTest::keyClick(memo, Qt::Key_Return);
        QTest::keyClicks(memo, "c");
        QCOMPARE(memo->text(), std::string("ab\r\nc"));
        QTest::keyClick(memo, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), control<QWidget>(form, "Ausgabe"));
        QCOMPARE(memo->text(), std::string("ab\r\nc"));
    }

    void memosWrapLongLines() {
        TForm1 form;
        for (const char* name : {"Eingabe", "Ausgabe"}) {
            auto* memo = control<TAnsiMemo>(form, name);
            QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
            QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
            QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        }
        QCOMPARE(control<TAnsiMemo>(form, "Ausgabe")->wordWrapMode(), QTextOption::WrapAnywhere);
    }

    void label5DoesNothing() {
        TForm1 form;
        auto* label = control<QLabel>(form, "Label5");
        QCOMPARE(label->cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(label->foregroundRole(), QPalette::Highlight);
        QTest::mouseClick(label, Qt::LeftButton);
    }
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
