// The commands in the real window: buttons, keys, the error box and the 8-bit field rule.
#include "WindowTestSupport.h"
#include "cipher/Cipher.h"
#include "text/Cp1252.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <random>

using windowtest::catchErrorBox;
using windowtest::control;
using windowtest::documentBytes;

namespace {

// Counts one kind of event that reaches a widget.
class TEventCounter : public QObject {
  public:
    // Filters the widget's events before the widget sees them. The count is held by reference, so
    // the caller's variable must outlive the counter, and counting begins only with this call.
    TEventCounter(QWidget* widget, QEvent::Type type, int& count) : m_type(type), m_count(count) {
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        // False lets the event go on to the widget, so counting paints does not suppress them.
        m_count += event->type() == m_type ? 1 : 0;
        return false;
    }

  private:
    QEvent::Type m_type;
    int& m_count;
};

// The form's controls under their form names. The pointers belong to the form that is passed in,
// so this struct is of use only while that form lives.
struct TFormControls {
    explicit TFormControls(TForm1& form)
        : Eingabe(control<TAnsiMemo>(form, "Eingabe")),
          Ausgabe(control<TAnsiMemo>(form, "Ausgabe")),
          Schluessel(control<QComboBox>(form, "Schluessel")),
          ProgressBar1(control<QProgressBar>(form, "ProgressBar1")),
          Label4(control<QLabel>(form, "Label4")),
          Button1(control<QPushButton>(form, "Button1")),
          Button2(control<QPushButton>(form, "Button2")) {}
    TAnsiMemo* Eingabe;
    TAnsiMemo* Ausgabe;
    QComboBox* Schluessel;
    QProgressBar* ProgressBar1;
    QLabel* Label4;
    QPushButton* Button1;
    QPushButton* Button2;
};

// The key as Windows-1252 bytes, in the form cipher::Encrypt takes it. Both currentText() calls
// give temporaries that last until the end of the full expression, so the pointer from utf16() is
// still valid while encode reads it. The length counts UTF-16 units, not characters.
std::string keyOf(QComboBox* box) {
    return tarnwort::cp1252::encode({reinterpret_cast<const char16_t*>(box->currentText().utf16()),
                                     static_cast<std::size_t>(box->currentText().size())});
}

}  // namespace

// Qt Test runs the private slots one by one. The tests build their own form or memo, so no text,
// key or bar state passes from one to the next.
class WindowCommandsTest : public QObject {
    Q_OBJECT

  private slots:
    // A one-page letter: the bar is drawn at the start and the end of each run, not once per
    // character.
    void aShortTextDrawsTheBarAFewTimes() {
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        TFormControls c(form);
        QString letter;
        // The sentence has 55 characters with its line feed, so the loop stops after 37 of them,
        // at 2035 characters.
        while (letter.size() < 2000) {
            letter += QStringLiteral("Liebe Anna, hier ist der Brief, den ich dir versprach.\n");
        }
        c.Eingabe->setPlainText(letter);
        // Paints still pending from showing the form and setting the text are handled here, before
        // the counter is attached, so that they are not charged to the commands.
        QCoreApplication::processEvents();
        int paints = 0;
        TEventCounter counter(c.ProgressBar1, QEvent::Paint, paints);
        form.Button1Click();
        form.Button2Click();
        QCOMPARE(c.Eingabe->toPlainText(), letter);
        // Six paints are allowed for both runs together; one paint per character would give
        // thousands.
        QVERIFY2(paints <= 6, qPrintable(QString::number(paints)));
    }

    void clicksRunBothCommands() {
        TForm1 form;
        form.show();
        TFormControls c(form);
        // The form opens with a text and a key already filled in; the first run uses these.
        const std::string plain = c.Eingabe->text();
        const std::string key = keyOf(c.Schluessel);
        QTest::mouseClick(c.Button1, Qt::LeftButton);
        QCOMPARE(documentBytes(*c.Ausgabe), cipher::Encrypt(plain, key));
        QCOMPARE(documentBytes(*c.Eingabe), plain);
        // Only the start is compared, since the last digits vary: a run of less than ten seconds
        // passes.
        QVERIFY(c.Label4->text().startsWith(QStringLiteral("Benötigte Zeit 00:00:0")));
        QVERIFY(c.Label4->width() > 3);  // it widened to its text
        // The bar's range is the text's length in bytes, where a line break counts as two (CR LF).
        // After the run the value is back at 0.
        QCOMPARE(c.ProgressBar1->maximum(), static_cast<int>(plain.size()));
        QCOMPARE(c.ProgressBar1->value(), 0);

        c.Eingabe->setText("etwas anderes");
        c.Schluessel->setCurrentIndex(1);  // "Gärtnerei"
        QTest::mouseClick(c.Button1, Qt::LeftButton);
        const std::string encrypted = documentBytes(*c.Ausgabe);
        QCOMPARE(encrypted, cipher::Encrypt("etwas anderes", "G\xE4rtnerei"));
        // Emptied first, so that the text found after decrypting can only have come from the
        // output field.
        c.Eingabe->setText("");
        QTest::mouseClick(c.Button2, Qt::LeftButton);
        QCOMPARE(documentBytes(*c.Eingabe), std::string("etwas anderes"));
        QCOMPARE(documentBytes(*c.Ausgabe), encrypted);
    }

    void keysOnFocusedButtons_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Keypad Enter") << int(Qt::Key_Enter);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }

    void keysOnFocusedButtons() {
        QFETCH(int, key);
        TForm1 form;
        form.show();
        // Keyboard focus needs an active window, not merely an exposed one; the focus check below
        // depends on it.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        TFormControls c(form);
        // A known old text, so that a key press that runs nothing leaves "alt" and fails the
        // comparison.
        c.Ausgabe->setText("alt");
        QCOMPARE(QApplication::focusWidget(), c.Button1);
        QTest::keyClick(c.Button1, Qt::Key(key));
        QCOMPARE(c.Ausgabe->text(), cipher::Encrypt(c.Eingabe->text(), keyOf(c.Schluessel)));
    }

    void enterAndEscapeInTheKeyBoxRunNothing() {
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        TFormControls c(form);
        const std::string before = c.Ausgabe->text();
        c.Schluessel->setFocus();
        QTest::keyClick(c.Schluessel, Qt::Key_Return);
        QTest::keyClick(c.Schluessel, Qt::Key_Escape);
        QCOMPARE(c.Ausgabe->text(), before);
        // A finished run writes the elapsed time here, so an empty label is a second sign that no
        // command ran.
        QCOMPARE(c.Label4->text(), QString());
    }

    // Alt+V and Alt+E run the two commands from anywhere, also from the key box, whose text
    // they leave as it is; the buttons' captions stay as the form has them.
    void altVAndAltERunTheCommands() {
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        TFormControls c(form);
        c.Schluessel->setFocus();
        // The box is editable, so the focus lands in its inner line edit, and the keys below are
        // sent to whatever has the focus.
        QTRY_VERIFY(c.Schluessel->lineEdit()->hasFocus());
        const QString key = c.Schluessel->currentText();
        const std::string plain = c.Eingabe->text();
        // Each command has run when its key returns: none starts later from a timer, where it
        // could run inside or before another typed ahead.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::AltModifier);
        QCOMPARE(c.Ausgabe->text(), cipher::Encrypt(plain, keyOf(c.Schluessel)));
        c.Eingabe->setText("");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::AltModifier);
        QCOMPARE(c.Eingabe->text(), plain);
        // Alt+X belongs to neither command; it too must leave no letter in the key box.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_X, Qt::AltModifier);
        QCOMPARE(c.Schluessel->currentText(), key);
        QCOMPARE(c.Button1->text(), QStringLiteral("Verschlüsseln"));
        QCOMPARE(c.Button2->text(), QStringLiteral("Entschlüsseln"));
    }

    // The wait cursor stays until the events that the command left (Qt's layout and paint of
    // the result) have been handled.
    void theWaitCursorLastsUntilTheResultIsLaidOut() {
        TForm1 form;
        TFormControls c(form);
        form.Button1Click();
        // Checked straight after the call, before any events are handled here; QTRY_VERIFY below
        // then runs the event loop, which is what lets the cursor go.
        QVERIFY(QGuiApplication::overrideCursor() != nullptr);
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        QTRY_VERIFY(QGuiApplication::overrideCursor() == nullptr);
    }

    void errorBox_data() {
        QTest::addColumn<QString>("eingabe");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty key") << "Text"
                                   << "" << QStringLiteral("Bitte einen Schlüssel eingeben.");
        QTest::newRow("no Windows-1252 byte")
            << QStringLiteral("abŁ") << "Wolke"
            << QStringLiteral(
                   "Das Zeichen „Ł“ in Zeile 1, Spalte 3 gibt es im Zeichensatz "
                   "Windows-1252 nicht.");
        // The euro sign has a byte in Windows-1252 (0x80), so it is the Ω alone that makes this
        // key fail.
        QTest::newRow("key without byte")
            << "Text" << QStringLiteral("Schlüssel€Ω")
            << QStringLiteral(
                   "Der Schlüssel enthält ein Zeichen, das es im Zeichensatz Windows-1252 "
                   "nicht gibt.");
    }

    void errorBox() {
        QFETCH(QString, eingabe);
        QFETCH(QString, key);
        QFETCH(QString, message);
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        TFormControls c(form);
        c.Eingabe->setPlainText(eingabe);
        c.Schluessel->setEditText(key);
        const std::string ausgabe = c.Ausgabe->text();
        // The click goes in as a callable, so that the box can be observed while the click is
        // being handled.
        const auto seen = catchErrorBox([&] { QTest::mouseClick(c.Button1, Qt::LeftButton); });
        QVERIFY(seen.shown);
        QCOMPARE(seen.title, QStringLiteral("Tarnwort"));
        QCOMPARE(seen.text, message);
        QCOMPARE(seen.icon, QMessageBox::Critical);
        QCOMPARE(seen.buttons, 1);
        QVERIFY(seen.modal);
        QCOMPARE(seen.parent, &form);
        // Nothing changed, and the window goes on working.
        QCOMPARE(c.Eingabe->toPlainText(), eingabe);
        QCOMPARE(c.Ausgabe->text(), ausgabe);
        QCOMPARE(c.Label4->text(), QString());
        // Still 100 and not the text's length: the refusal comes before the bar is set up for a
        // run.
        QCOMPARE(c.ProgressBar1->maximum(), 100);
        c.Eingabe->setText("weiter");
        c.Schluessel->setEditText("Wolke");
        QTest::mouseClick(c.Button1, Qt::LeftButton);
        QCOMPARE(c.Ausgabe->text(), cipher::Encrypt("weiter", "Wolke"));
    }

    void decryptOfAnEmptyFieldDrawsAnEmptyBar() {
        TForm1 form;
        TFormControls c(form);
        c.Ausgabe->setText("");
        QTest::mouseClick(c.Button2, Qt::LeftButton);
        QCOMPARE(c.ProgressBar1->value(), 0);
        // Qt draws a moving busy bar when minimum and maximum are both 0, which a range taken
        // straight from an empty text's length would give.
        QVERIFY(c.ProgressBar1->maximum() > c.ProgressBar1->minimum());  // no busy animation
    }

    void everySingleByteAndPairThroughTheWidget() {
        TAnsiMemo memo;
        std::string singles;
        for (int b = 0; b < 256; ++b) {
            singles.push_back(static_cast<char>(b));
            const std::string one(1, static_cast<char>(b));
            memo.setText(one);
            QCOMPARE(documentBytes(memo), one);
        }
        // Every pair between two letters, so that each pair meets only itself.
        std::string pairs;
        for (int a = 0; a < 256; ++a) {
            for (int b = 0; b < 256; ++b) {
                // Without the letter, a pair ending in CR followed by one starting with LF would
                // join into a CR LF that neither pair holds. The whole text is 3 * 65536 + 1 =
                // 196609 bytes.
                pairs += 'x';
                pairs += static_cast<char>(a);
                pairs += static_cast<char>(b);
            }
        }
        pairs += 'x';
        memo.setText(pairs);
        QCOMPARE(documentBytes(memo), pairs);
        memo.setText(singles);
        QCOMPARE(documentBytes(memo), singles);
    }

    void randomTextsThroughTheWidgets() {
        // A fixed seed gives the same 200 texts on every run, so a failure can be repeated.
        std::mt19937 rng(5);
        TForm1 form;
        TFormControls c(form);
        for (int trial = 0; trial < 200; ++trial) {
            std::string text(rng() % 200, '\0');
            for (char& ch : text) {
                // About a third of the characters are drawn from CR, LF and tab alone, so that
                // runs such as CR CR LF turn up often; the others may be any byte, 0 included.
                // Lengths go from 0 to 199, so an empty text can occur as well.
                ch = static_cast<char>(rng() % 3 == 0 ? "\r\n\t"[rng() % 3] : rng() % 256);
            }
            c.Ausgabe->setText(text);
            QCOMPARE(documentBytes(*c.Ausgabe), text);
        }
    }

    void lineBreaksOfTheWidgetReadAsCrLf() {
        TAnsiMemo memo;
        // Set as Qt text rather than as bytes: a line feed and U+2028 must both read as CR LF. The
        // no-break space must stay byte A0, although Qt's own toPlainText() turns it into an
        // ordinary space.
        memo.setPlainText(QStringLiteral("a\nb") + QChar(QChar::LineSeparator) + "c\u00A0");
        QCOMPARE(memo.text(), std::string("a\r\nb\r\nc\xA0"));
    }
};

QTEST_MAIN(WindowCommandsTest)
#include "WindowCommandsTest.moc"
