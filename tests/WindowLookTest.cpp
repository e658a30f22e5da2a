// The window as it comes out on a real X display (Xvfb), at the scale that QT_SCALE_FACTOR sets:
// label widths beside the form's, nothing clipped or overlapping after a command, the canvas
// growing with Label4, control bytes that can be told apart, a sharp icon. Saves a screenshot.
#include "WindowTestSupport.h"
#include "ui/FieldAdapters.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

using windowtest::control;

namespace {

double scale() {
    return qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
               ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
               : 1.0;
}

// A field's picture of one text, its frame and scroll bar left out.
QImage pictureOf(const QString& text) {
    TAnsiMemo memo;
    memo.resize(120, 40);
    memo.setPlainText(text);
    memo.show();
    if (!QTest::qWaitForWindowExposed(&memo)) {
        qFatal("the window was never shown");
    }
    return memo.viewport()->grab().toImage();
}

}  // namespace

class WindowLookTest : public QObject {
    Q_OBJECT

  private slots:
    void labelsHaveTheFormsWidths_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("width");  // in the form's description
        QTest::newRow("Label1") << "Label1" << 253;
        QTest::newRow("Label2") << "Label2" << 191;
        QTest::newRow("Label3") << "Label3" << 189;
        QTest::newRow("Label5") << "Label5" << 127;
    }

    void labelsHaveTheFormsWidths() {
        QFETCH(QString, label);
        QFETCH(int, width);
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const int measured = control<QLabel>(form, qPrintable(label))->width();
        qInfo("%s: %d px, the form's %d px", qPrintable(label), measured, width);
        QVERIFY2(std::abs(measured - width) <= width / 10, qPrintable(QString::number(measured)));
        if (label == "Label5") {
            QVERIFY(measured <= width);  // the address fits its place
        }
    }

    void nothingClippedOrOverlappingAfterACommand() {
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.Button1Click();
        auto* label4 = control<QLabel>(form, "Label4");
        auto* label5 = control<QLabel>(form, "Label5");
        auto* canvas = control<QWidget>(form, "canvas");
        QCOMPARE(label4->text(), QStringLiteral("Benötigte Zeit 00:00:00"));
        QVERIFY(label4->width() >= label4->sizeHint().width());
        QVERIFY(label4->geometry().right() < canvas->width());
        QVERIFY(!label4->geometry().intersects(label5->geometry()));
        for (const char* name : {"Button1", "Button2"}) {
            auto* button = control<QPushButton>(form, name);
            QVERIFY2(button->fontMetrics().horizontalAdvance(button->text()) + 8 <= button->width(),
                     name);
        }
        const QPixmap shot = form.grab();
        QCOMPARE(shot.devicePixelRatio(), scale());
        QCOMPARE(shot.size(), (form.size() * scale()));
        shot.save(QStringLiteral("%1/tarnwort-look-%2.png")
                      .arg(QStringLiteral(TARNWORT_SCREENSHOT_DIR))
                      .arg(scale()));
    }

    // A caption wider than the canvas widens it, and the scroll bar reaches its end.
    void theCanvasGrowsWithLabel4() {
        TForm1 form;
        form.resize(400, 300);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto* label4 = control<QLabel>(form, "Label4");
        auto* canvas = control<QWidget>(form, "canvas");
        TLabelCaption caption(*label4);
        caption.setCaption("Benötigte Zeit 00:00:00 nach einer sehr langen Uhrzeitangabe");
        QVERIFY(label4->width() >= label4->sizeHint().width());
        QCOMPARE(canvas->width(), label4->geometry().right() + 1);
        auto* area = control<QScrollArea>(form, "scrollArea");
        QCOMPARE(area->horizontalScrollBar()->maximum(),
                 canvas->width() - area->viewport()->width());
    }

    void controlBytesCanBeToldApart() {
        const QImage null = pictureOf(QString(QChar(0x2400)));
        const QImage start = pictureOf(QString(QChar(0x2401)));
        const QImage escape = pictureOf(QString(QChar(0x241B)));
        const QImage missing = pictureOf(QString(QChar(0xE000)));  // no font has a glyph here
        const QImage empty = pictureOf(QString());
        for (const QImage* a : {&null, &start, &escape}) {
            QVERIFY(*a != empty);
            QVERIFY(*a != missing);
        }
        QVERIFY(null != start);
        QVERIFY(null != escape);
        QVERIFY(start != escape);
    }

    // The filled part of the bar is cut into segments: along its middle the highlight colour
    // comes and goes.
    void theProgressBarIsDrawnInSegments() {
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto* bar = control<QProgressBar>(form, "ProgressBar1");
        bar->setValue(60);
        const QImage picture = bar->grab().toImage();
        const QRgb highlight = bar->palette().highlight().color().rgb();
        int segments = 0;
        bool inSegment = false;
        const int y = picture.height() / 2;
        for (int x = 0; x < picture.width() / 2; ++x) {
            const bool lit = picture.pixel(x, y) == highlight;
            segments += lit && !inSegment ? 1 : 0;
            inSegment = lit;
        }
        QVERIFY2(segments >= 5, qPrintable(QString::number(segments)));
    }

    // At twice the size the icon has a picture of its own, every pixel a sharp 2 x 2 block.
    void theIconIsSharp() {
        TForm1 form;
        const QImage icon = form.windowIcon().pixmap(QSize(32, 32), 2.0).toImage();
        QCOMPARE(icon.size(), QSize(64, 64));
        for (int y = 0; y < 64; y += 2) {
            for (int x = 0; x < 64; x += 2) {
                const QRgb p = icon.pixel(x, y);
                QVERIFY(icon.pixel(x + 1, y) == p && icon.pixel(x, y + 1) == p &&
                        icon.pixel(x + 1, y + 1) == p);
            }
        }
    }
};

QTEST_MAIN(WindowLookTest)
#include "WindowLookTest.moc"
