// Clipboard, drag-and-drop, undo, progress and accessibility of the real window.
#include "WindowTestSupport.h"
#include "cipher/Cipher.h"
#include "ui/FieldAdapters.h"

#include <QAccessible>
#include <QClipboard>
#include <QComboBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>

using windowtest::control;
using windowtest::documentBytes;

namespace {

// Every byte value, also 0 and 255, and CR LF, lone CR, lone LF and U+00A0 among them.
std::string everyByte() {
    // The result is 267 bytes long: 9 from this literal, 256 from the loop and 2 from the closing
    // CR LF. In the loop's part LF follows byte 9 and CR is followed by byte 14, so both stand
    // alone there and only the first and the last break are pairs.
    std::string s = "a\r\nb\rc\nd\xA0";
    // The counter is an int because a char cannot hold 256, so the loop would not end.
    for (int b = 0; b < 256; ++b) {
        s.push_back(static_cast<char>(b));
    }
    return s + "\r\n";
}

// Exposes the memo's mime-data functions, which drag-and-drop uses.
class TDragMemo : public TAnsiMemo {
  public:
    using TAnsiMemo::canInsertFromMimeData;
    using TAnsiMemo::createMimeDataFromSelection;
    using TAnsiMemo::insertFromMimeData;
};

}  // namespace

class WindowEditingTest : public QObject {
    Q_OBJECT

  private slots:
    void copyPutsExactlyTheShownText() {
        TAnsiMemo memo;
        // The length 7 counts CR and LF separately, and the lone CR at the end is the seventh
        // byte.
        memo.setText(std::string("a\r\nb\xA0\x01\r", 7));
        memo.selectAll();
        memo.copy();
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        // The whole list is compared, so a further format beside plain text, such as HTML, fails
        // too.
        QCOMPARE(data->formats(), QStringList{"text/plain"});
        // CR LF becomes one line break and 0xA0 stays U+00A0, while byte 1 and the lone CR appear
        // as the visible signs U+2401 and U+240D.
        QCOMPARE(data->text(), QStringLiteral("a\nb\u00A0\u2401\u240D"));
    }

    void pasteMapsLineBreaks() {
        TAnsiMemo memo;
        memo.setText("");
        QGuiApplication::clipboard()->setText(QStringLiteral("a\r\nb\nc\rd\u00A0"));
        memo.paste();
        // CR LF and a lone LF both arrive as CR LF, but a lone CR stays a single byte.
        QCOMPARE(documentBytes(memo), std::string("a\r\nb\r\nc\rd\xA0"));
    }

    void cipherTextSurvivesTheClipboardBetweenWindows() {
        TForm1 first;
        TForm1 second;
        auto* key = control<QComboBox>(first, "Schluessel");
        key->setEditText("Wolke");
        const std::string plain = "Klartext mit allem\r\n" + std::string(30, '\xA0') + "\r\rEnde";
        control<TAnsiMemo>(first, "Eingabe")->setText(plain);
        first.Button1Click();
        auto* from = control<TAnsiMemo>(first, "Ausgabe");
        // This replaces the output of the command above, so the comparisons below are about these
        // bytes and not about the encryption of `plain`.
        from->setText(everyByte());  // a cipher text that holds every byte value
        const std::string cipherText = from->text();

        from->selectAll();
        from->copy();
        auto* to = control<TAnsiMemo>(second, "Ausgabe");
        // With all of it selected, the paste replaces the field's content instead of inserting at
        // the cursor.
        to->selectAll();
        to->paste();
        QCOMPARE(documentBytes(*to), cipherText);

        // And through Eingabe and back.
        auto* eingabe = control<TAnsiMemo>(second, "Eingabe");
        // The clipboard still holds the copy from `first`. Eingabe takes it over and copies it
        // again, so the last paste into Ausgabe has made one more trip through a field.
        eingabe->selectAll();
        eingabe->paste();
        eingabe->selectAll();
        eingabe->copy();
        to->selectAll();
        to->paste();
        QCOMPARE(documentBytes(*to), cipherText);
    }

    void realCipherTextDecryptsAfterTheClipboard() {
        TForm1 first;
        TForm1 second;
        std::string plain;
        // Bytes 0 and 255 are left out of this plain text. CR and LF are in it, each without its
        // partner.
        for (int b = 1; b <= 254; ++b) {
            plain.push_back(static_cast<char>(b));
        }
        control<QComboBox>(first, "Schluessel")->setEditText("Wiesen");
        // Each window has a key box of its own, so the second needs the same key before
        // Button2Click can give back the plain text.
        control<QComboBox>(second, "Schluessel")->setEditText("Wiesen");
        control<TAnsiMemo>(first, "Eingabe")->setText(plain);
        first.Button1Click();
        auto* from = control<TAnsiMemo>(first, "Ausgabe");
        from->selectAll();
        from->copy();
        auto* to = control<TAnsiMemo>(second, "Ausgabe");
        to->selectAll();
        to->paste();
        second.Button2Click();
        QCOMPARE(documentBytes(*control<TAnsiMemo>(second, "Eingabe")), plain);
    }

    void hostileTextsThroughWidgetAndClipboard_data() {
        QTest::addColumn<QByteArray>("bytes");
        QByteArray controls;
        // One round is the 31 bytes from 1 to 31, with LF and CR among them as lone bytes; 500
        // rounds make 15500 bytes. Byte 0 has a row of its own.
        for (char b = 1; b < 0x20; ++b) {
            controls += b;
        }
        QTest::newRow("only control characters") << controls.repeated(500);
        QTest::newRow("only 0xA0") << QByteArray(20000, '\xA0');
        QTest::newRow("only CR") << QByteArray(20000, '\r');
        QTest::newRow("only LF") << QByteArray(20000, '\n');
        QTest::newRow("only CR LF") << QByteArray("\r\n").repeated(10000);
        QTest::newRow("only byte 0") << QByteArray(20000, '\0');
    }

    void hostileTextsThroughWidgetAndClipboard() {
        QFETCH(QByteArray, bytes);
        // The size is passed along because a text built from the pointer alone would end at the
        // first byte 0.
        const std::string text(bytes.constData(), std::size_t(bytes.size()));
        TAnsiMemo from;
        from.setText(text);
        // The field is checked by itself before the clipboard comes in, so a failure here is the
        // field's and one at the end belongs to copy or paste.
        QVERIFY(documentBytes(from) == text);
        from.selectAll();
        from.copy();
        TAnsiMemo to;
        to.paste();
        QVERIFY(documentBytes(to) == text);
    }

    void dragAndDropKeepsEveryByte() {
        TDragMemo from;
        from.setText(everyByte());
        from.selectAll();
        // The caller owns the object that the memo creates, and it has to outlive the insertion
        // below.
        std::unique_ptr<QMimeData> data(from.createMimeDataFromSelection());
        QCOMPARE(data->formats(), QStringList{"text/plain"});
        TDragMemo to;
        to.setText("");
        QVERIFY(to.canInsertFromMimeData(data.get()));
        to.insertFromMimeData(data.get());
        QCOMPARE(documentBytes(to), everyByte());
        QMimeData html;
        html.setHtml("<b>x</b>");
        QVERIFY(!to.canInsertFromMimeData(&html));
    }

    void undoBringsBackWhatACommandReplaced() {
        TForm1 form;
        form.show();
        auto* eingabe = control<TAnsiMemo>(form, "Eingabe");
        auto* ausgabe = control<TAnsiMemo>(form, "Ausgabe");
        control<QComboBox>(form, "Schluessel")->setEditText("Tau");

        eingabe->setText("erster Text");
        form.Button1Click();
        // Kept before the second command overwrites Ausgabe; one Ctrl+Z there must bring back
        // exactly this.
        const std::string firstCipher = ausgabe->text();
        eingabe->setText("zweiter Text");
        form.Button1Click();
        ausgabe->setFocus();
        QTest::keyClick(ausgabe, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(ausgabe->text(), firstCipher);

        // With everything selected, the typing replaces "zweiter Text". Ausgabe holds the first
        // cipher text again after the undo, so Button2Click yields "erster Text", and one Ctrl+Z
        // takes back that whole replacement but not the typing before it.
        eingabe->selectAll();
        eingabe->setFocus();
        QTest::keyClicks(eingabe, "getippt");
        form.Button2Click();
        QCOMPARE(eingabe->text(), std::string("erster Text"));
        QTest::keyClick(eingabe, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(eingabe->text(), std::string("getippt"));
    }

    // A command is an undo step of its own: a key typed after it, behind, in front of or inside
    // its result, is the next step, undone alone and redone alone.
    void aCommandIsAStepOfItsOwn_data() {
        QTest::addColumn<int>("at");
        QTest::addColumn<QString>("typed");
        QTest::newRow("behind") << -1 << "neu!";
        QTest::newRow("in front of") << 0 << "!neu";
        QTest::newRow("inside") << 1 << "n!eu";
    }
    void aCommandIsAStepOfItsOwn() {
        QFETCH(int, at);
        QFETCH(QString, typed);
        TAnsiMemo memo;
        memo.show();
        memo.setText("alt");
        memo.document()->clearUndoRedoStacks();
        memo.setText("neu");  // as a command sets its destination
        QTextCursor cursor = memo.textCursor();
        cursor.setPosition(at < 0 ? 3 : at);
        memo.setTextCursor(cursor);
        memo.setFocus();
        QTest::keyClicks(&memo, "!");
        QCOMPARE(memo.toPlainText(), typed);
        QTest::keyClick(&memo, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(memo.toPlainText(), QStringLiteral("neu"));
        QTest::keyClick(&memo, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(memo.toPlainText(), QStringLiteral("alt"));
        QTest::keyClick(&memo, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(memo.toPlainText(), QStringLiteral("neu"));
        QTest::keyClick(&memo, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(memo.toPlainText(), typed);
    }

    // Beyond the limit a command's step cannot be undone and keeps no copy of what it replaced;
    // below it again, steps are undone as before.
    void undoKeepsNoLargeTexts() {
        TAnsiMemo memo;
        memo.setText("klein");
        const auto lines = [](std::size_t size, char c) {
            std::string text(size, c);
            // Each full 64 bytes become 62 characters and a CR LF, so the text has short lines
            // instead of one huge run, which Qt wraps slowly. The size stays the same unless it
            // leaves a remainder of 63 when divided by 64; then the last break adds a byte.
            for (std::size_t i = 62; i < size; i += 64) {
                text.replace(i, 2, "\r\n");
            }
            return text;
        };
        const std::string large = lines(TAnsiMemo::kUndoLimit / 2 - 16, 'x');
        memo.setText(large);  // together still within the limit
        memo.undo();
        QCOMPARE(memo.text(), std::string("klein"));
        memo.setText(large);
        // Together with `large`, which it replaces, this is about 1 MiB more than kUndoLimit: half
        // the limit less 16 bytes, plus half the limit and 1048576 bytes.
        const std::string larger = lines(TAnsiMemo::kUndoLimit / 2 + (1 << 20), 'y');
        memo.setText(larger);
        // The earlier steps are gone as well, not just the one for this command.
        QCOMPARE(memo.document()->availableUndoSteps(), 0);
        memo.setText("wieder klein");
        memo.undo();
        QCOMPARE(memo.text(), larger);
    }

    // Qt's word wrap needs time that grows with the square of a run without a blank: a field
    // that holds one wraps anywhere, and prose wraps at blanks again once it replaces the run.
    void aLongRunWithoutABlankWrapsAnywhere() {
        TAnsiMemo memo;
        memo.resize(289, 329);
        memo.show();
        QCOMPARE(memo.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
        QGuiApplication::clipboard()->setText(QString(64 << 10, u'x'));
        memo.paste();
        QCOMPARE(memo.wordWrapMode(), QTextOption::WrapAnywhere);
        QVERIFY(QTest::qWaitForWindowExposed(&memo));
        memo.setText("Ein Brief in Prosa, der an Leerzeichen umbricht.\r\n" +
                     std::string(4090, 'z'));
        QCOMPARE(memo.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
        // The typed characters must extend the run of 4090, which stands last. They bring it to
        // 4100, so the switch to wrapping anywhere has to come after 4090 and by 4100 characters.
        memo.moveCursor(QTextCursor::End);
        QTest::keyClicks(&memo, "zzzzzzzzzz");  // typed on until the run is too long
        QCOMPARE(memo.wordWrapMode(), QTextOption::WrapAnywhere);
    }

    void settingTheSameTextAddsNoUndoStep() {
        TAnsiMemo memo;
        memo.setText("gleich");
        // Only the difference counts, so the test does not depend on how many steps the first
        // setText leaves.
        const int steps = memo.document()->availableUndoSteps();
        memo.setText("gleich");
        QCOMPARE(memo.document()->availableUndoSteps(), steps);
    }

    void progressKeepsThePositionAndDrawsRarely() {
        QProgressBar bar;
        TProgressAdapter progress(bar);
        progress.setMin(0);
        progress.setMax(1'000'000);
        progress.setPosition(0);
        // Updates made during the setup are subtracted below.
        const int before = progress.widgetUpdates();
        for (std::int32_t p = 1; p <= 1'000'000; ++p) {
            progress.setPosition(p);
            if (p == 123'457) {
                QCOMPARE(progress.position(), 123'457);
                // The adapter's position is exact at once, but the bar may lag behind it and must
                // not run ahead.
                QVERIFY(bar.value() <= 123'457);
            }
        }
        QCOMPARE(progress.position(), 1'000'000);
        QVERIFY(progress.widgetUpdates() - before <= 3);  // in much less than 40 ms
        // Brings the bar up to the position that it may not have shown yet.
        progress.draw();
        QCOMPARE(bar.value(), 1'000'000);
        // Going back to 0 must reach the bar without a call to draw(), and must leave the maximum
        // alone.
        progress.setPosition(0);
        QCOMPARE(bar.value(), 0);
        QCOMPARE(progress.max(), 1'000'000);
    }

    // What a screen reader reads is what a sighted user sees: labels by their text, the
    // fields by their captions, the key box as "Schlüssel" without the key.
    void accessibleNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("accessible");
        // The two fields carry the same texts as Label2 and Label3 below, so a changed caption
        // needs both of its rows changed.
        QTest::newRow("Eingabe") << "Eingabe"
                                 << QStringLiteral("Eingabe der zu verschlüsselnden Daten:");
        QTest::newRow("Ausgabe") << "Ausgabe"
                                 << QStringLiteral("Eingabe der zu entschlüssenden Daten:");
        QTest::newRow("Schluessel") << "Schluessel" << QStringLiteral("Schlüssel");
        QTest::newRow("Button1") << "Button1" << QStringLiteral("Verschlüsseln");
        QTest::newRow("Button2") << "Button2" << QStringLiteral("Entschlüsseln");
        QTest::newRow("ProgressBar1") << "ProgressBar1"
                                      << "Fortschritt";
        QTest::newRow("Label1") << "Label1" << QStringLiteral("Ver - Entschlüsselungstool");
        QTest::newRow("Label2") << "Label2"
                                << QStringLiteral("Eingabe der zu verschlüsselnden Daten:");
        QTest::newRow("Label3") << "Label3"
                                << QStringLiteral("Eingabe der zu entschlüssenden Daten:");
        QTest::newRow("Label4") << "Label4" << QStringLiteral("Benötigte Zeit 00:00:00");
        QTest::newRow("Label5") << "Label5"
                                << "post@tarnwort.test";
    }
    void accessibleNames() {
        QFETCH(QString, name);
        QFETCH(QString, accessible);
        TForm1 form;
        form.show();
        form.Button1Click();  // Label4 shows the time taken
        QWidget* widget = form.findChild<QWidget*>(name);
        // Qt keeps the interface in its own cache, so the test must not delete it.
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(iface != nullptr);
        QCOMPARE(iface->text(QAccessible::Name), accessible);
        // A label's text says everything, but each of the other controls must also have a
        // description.
        if (!name.startsWith("Label")) {
            QVERIFY(!iface->text(QAccessible::Description).isEmpty());
        }
        if (name == "Schluessel") {
            QVERIFY(!iface->text(QAccessible::Name).contains("Sonnenblumenfeld7"));
        }
    }
};

// Creates the QApplication, which also starts the watch for unexpected boxes that
// WindowTestSupport.h registers as a startup function.
QTEST_MAIN(WindowEditingTest)
#include "WindowEditingTest.moc"
