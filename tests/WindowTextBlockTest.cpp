// Text blocks in the real window: decrypting a pasted block, refusing a damaged one, and the
// context menu's "Als Textblock kopieren".
#include "WindowTestSupport.h"
#include "WipeWatch.h"
#include "cipher/Cipher.h"
#include "textblock/SealedBlock.h"
#include "textblock/TextBlock.h"
#include "ui/QtShownText.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>

using windowtest::catchErrorBox;
using windowtest::control;

namespace {

const std::string kPlain =
    "Gr\xFC\xDF"
    "e aus K\xF6ln\r\nZweite Zeile\r\n";
const std::string kKey = "Wiesenweg";
constexpr textblock::TSealCosts kSmall{1, 8};

// A block as a mail client quotes and re-wraps it.
QString quotedAndRewrapped(const std::string& block) {
    std::string body;
    for (char c : block.substr(textblock::kBeginLine.size() + 1)) {
        if (c != '\n') {
            body += c;
        }
    }
    body.resize(body.size() - textblock::kEndLine.size());
    std::string mail = "Am Montag schrieb Anna:\n> " + std::string(textblock::kBeginLine) + "\n";
    for (std::size_t i = 0; i < body.size(); i += 20) {
        mail += "> " + body.substr(i, 20) + "  \n";
    }
    mail += "> " + std::string(textblock::kEndLine) + "\n> \n> Gruß\n";
    return QString::fromUtf8(mail.data(), qsizetype(mail.size()));
}

}  // namespace

class WindowTextBlockTest : public QObject {
    Q_OBJECT

  private slots:
    // A click runs alone: what was already waiting (a zero timer that changes Eingabe and the
    // key box) runs after the command, never inside it, so Ausgabe holds the encryption of the
    // text clicked on, and its block is sealed with the key that made it.
    void aClickRunsAloneAndItsBlockOpensWithItsKey() {
        TForm1 form;
        form.setSealCosts(kSmall);
        auto* eingabe = control<TAnsiMemo>(form, "Eingabe");
        auto* ausgabe = control<TAnsiMemo>(form, "Ausgabe");
        auto* key = control<QComboBox>(form, "Schluessel");
        key->setEditText(QString::fromStdString(kKey));
        eingabe->setText(kPlain);
        QTimer::singleShot(0, &form, [&] {
            eingabe->setPlainText(QStringLiteral("dazwischen"));
            key->setEditText(QStringLiteral("anders"));
        });
        form.Button1Click();
        QCOMPARE(ausgabe->text(), cipher::Encrypt(kPlain, kKey));
        QTRY_COMPARE(eingabe->text(), std::string("dazwischen"));
        control<QAction>(form, "copyAsTextBlock")->trigger();
        QCOMPARE(copiedBlockBytes(kKey), cipher::Encrypt(kPlain, kKey));
    }

    void pastedBlockDecrypts() {
        TForm1 form;
        form.setSealCosts(kSmall);
        auto* ausgabe = control<TAnsiMemo>(form, "Ausgabe");
        control<QComboBox>(form, "Schluessel")->setEditText(QString::fromStdString(kKey));
        QGuiApplication::clipboard()->setText(
            quotedAndRewrapped(textblock::Write(cipher::Encrypt(kPlain, kKey))));
        ausgabe->selectAll();
        ausgabe->paste();
        const auto seen = catchErrorBox([&] { form.Button2Click(); });
        QCOMPARE(seen.text, QString());
        QCOMPARE(control<TAnsiMemo>(form, "Eingabe")->text(), kPlain);
    }

    void damagedBlockShowsTheErrorAndChangesNothing() {
        TForm1 form;
        form.setSealCosts(kSmall);
        form.show();
        auto* ausgabe = control<TAnsiMemo>(form, "Ausgabe");
        auto* eingabe = control<TAnsiMemo>(form, "Eingabe");
        std::string block = textblock::Write(cipher::Encrypt(kPlain, kKey));
        block[30] = block[30] == 'A' ? 'B' : 'A';
        ausgabe->setPlainText(QString::fromLatin1(block));  // as if pasted
        const std::string pasted = ausgabe->text();
        const std::string before = eingabe->text();
        const auto seen = catchErrorBox([&] { form.Button2Click(); });
        QCOMPARE(seen.text,
                 QStringLiteral("Der Textblock ist beschädigt (Prüfsumme stimmt nicht)."));
        QCOMPARE(eingabe->text(), before);
        QCOMPARE(ausgabe->text(), pasted);
        QCOMPARE(control<QLabel>(form, "Label4")->text(), QString());
    }

    void menuEntryCopiesABlockThatDecryptsBack() {
        TForm1 form;
        form.setSealCosts(kSmall);
        control<QComboBox>(form, "Schluessel")->setEditText(QString::fromStdString(kKey));
        control<TAnsiMemo>(form, "Eingabe")->setText(kPlain);
        form.Button1Click();
        auto* action = form.findChild<QAction*>("copyAsTextBlock");
        QVERIFY(action != nullptr);
        QCOMPARE(action->text(), QStringLiteral("Als &Textblock kopieren (versiegelt, schützt)"));
        action->trigger();
        QVERIFY(QGuiApplication::clipboard()->text().startsWith(
            "-----BEGIN TARNWORT VERSIEGELT-----\n"));
        QCOMPARE(cipher::Decrypt(copiedBlockBytes(), kKey), kPlain);
        // Said beside the field, and to a screen reader, what the clipboard now holds.
        auto* ausgabe = control<TAnsiMemo>(form, "Ausgabe");
        auto* note = control<QLabel>(form, "copiedNote");
        QVERIFY(note->isVisibleTo(&form));
        QCOMPARE(note->text(), QStringLiteral("Versiegelter Textblock in der Zwischenablage."));
        QCOMPARE(ausgabe->accessibleDescription(), note->text());

        // The simple block, for readers of older files.
        auto* simple = form.findChild<QAction*>("copyAsSimpleTextBlock");
        QCOMPARE(simple->text(),
                 QStringLiteral("Als &einfachen Textblock kopieren (schützt nicht)"));
        simple->trigger();
        QVERIFY(QGuiApplication::clipboard()->text().startsWith("-----BEGIN TARNWORT-----\n"));
        QCOMPARE(cipher::Decrypt(copiedBlockBytes(), kKey), kPlain);
        QCOMPARE(note->text(),
                 QStringLiteral("Einfacher Textblock in der Zwischenablage (schützt nicht)."));
        // The note goes by itself.
        QTRY_VERIFY_WITH_TIMEOUT(!note->isVisibleTo(&form), 6000);
        QVERIFY(ausgabe->accessibleDescription().isEmpty());
    }

    // After the key box changed, the note says that the block was sealed with the key of the
    // last Verschlüsseln; and it stands within the field's visible part, clear of the scroll bar.
    void copyNoteSaysWhichKeySealedTheBlock() {
        TForm1 form;
        form.setSealCosts(kSmall);
        form.show();
        auto* box = control<QComboBox>(form, "Schluessel");
        box->setEditText(QString::fromStdString(kKey));
        auto* ausgabe = control<TAnsiMemo>(form, "Ausgabe");
        control<TAnsiMemo>(form, "Eingabe")->setText(std::string(4000, 'x') + "\r\n" + kPlain);
        form.Button1Click();
        box->setEditText(QStringLiteral("ein anderer"));
        form.findChild<QAction*>("copyAsTextBlock")->trigger();
        QCOMPARE(cipher::Decrypt(copiedBlockBytes(), kKey).substr(4002), kPlain);
        auto* note = control<QLabel>(form, "copiedNote");
        QVERIFY(note->text().contains(
            QStringLiteral("Versiegelt mit dem Schlüssel des letzten Verschlüsselns")));
        QVERIFY(ausgabe->viewport()->geometry().contains(note->geometry()));
    }

    // A sealed block opens with the right key only; with a wrong one nothing changes.
    void sealedBlockDecryptsAndKnowsAWrongKey() {
        TForm1 form;
        auto* eingabe = control<TAnsiMemo>(form, "Eingabe");
        auto* key = control<QComboBox>(form, "Schluessel");
        const std::string block =
            textblock::WriteSealed(cipher::Encrypt(kPlain, kKey), kKey, kSmall);
        control<TAnsiMemo>(form, "Ausgabe")->setPlainText(QString::fromLatin1(block));
        key->setEditText("Wiese");
        const std::string before = eingabe->text();
        const auto wrong = catchErrorBox([&] { form.Button2Click(); });
        QCOMPARE(wrong.text,
                 QStringLiteral("Der Schlüssel passt nicht, oder der Textblock wurde verändert."));
        QCOMPARE(eingabe->text(), before);
        QCOMPARE(control<QLabel>(form, "Label4")->text(), QString());
        key->setEditText(QString::fromStdString(kKey));
        form.Button2Click();
        QCOMPARE(eingabe->text(), kPlain);
    }

    // The copy of an Ausgabe that holds a block is a block of the same cipher bytes, not a
    // block of the block.
    void blockCopiedFromABlockDecrypts() {
        TForm1 form;
        form.setSealCosts(kSmall);
        control<QComboBox>(form, "Schluessel")->setEditText(QString::fromStdString(kKey));
        const std::string cipherText = cipher::Encrypt(kPlain, kKey);
        QGuiApplication::clipboard()->setText(quotedAndRewrapped(textblock::Write(cipherText)));
        auto* ausgabe = control<TAnsiMemo>(form, "Ausgabe");
        ausgabe->selectAll();
        ausgabe->paste();
        form.findChild<QAction*>("copyAsTextBlock")->trigger();
        QCOMPARE(copiedBlockBytes(), cipherText);
    }

    void menuEntryIsDisabledWhileAusgabeIsEmpty() {
        TForm1 form;
        form.setSealCosts(kSmall);
        auto* ausgabe = control<TAnsiMemo>(form, "Ausgabe");
        for (const char* name : {"copyAsTextBlock", "copyAsSimpleTextBlock"}) {
            auto* action = form.findChild<QAction*>(name);
            QVERIFY(action->isEnabled());
            ausgabe->clear();
            QVERIFY(!action->isEnabled());
            QTest::keyClicks(ausgabe, "x");
            QVERIFY(action->isEnabled());
        }
    }

    // A cipher text that the window made decrypts back, even where one of its lines reads as
    // a BEGIN line with a whole block after it.
    void cipherTextHoldingABlockRoundTrips() {
        const std::string cipherText =
            "Vorher\r\n" + textblock::Write("anderer Text", "\r\n") + "nachher";
        const std::string plain = cipher::Decrypt(cipherText, kKey);
        QCOMPARE(cipher::Encrypt(plain, kKey), cipherText);
        TForm1 form;
        form.setSealCosts(kSmall);
        control<QComboBox>(form, "Schluessel")->setEditText(QString::fromStdString(kKey));
        auto* eingabe = control<TAnsiMemo>(form, "Eingabe");
        eingabe->setPlainText(ShownQString(plain));
        form.Button1Click();
        QCOMPARE(control<TAnsiMemo>(form, "Ausgabe")->text(), cipherText);
        eingabe->clear();
        const auto seen = catchErrorBox([&] { form.Button2Click(); });
        QCOMPARE(seen.text, QString());
        QCOMPARE(eingabe->text(), plain);
        form.findChild<QAction*>("copyAsTextBlock")->trigger();
        QCOMPARE(copiedBlockBytes(), cipherText);
    }

    // The key of the last encrypt seals exactly while Ausgabe holds that output, decided by
    // its bytes: a key box changed since, and a character typed and erased in Ausgabe, do not
    // make a block that opens to garbage; a real change of Ausgabe takes the key box's key.
    void blockIsSealedWithTheKeyOfItsBytes() {
        TForm1 form;
        form.setSealCosts(kSmall);
        auto* key = control<QComboBox>(form, "Schluessel");
        auto* ausgabe = control<TAnsiMemo>(form, "Ausgabe");
        key->setEditText(QString::fromStdString(kKey));
        control<TAnsiMemo>(form, "Eingabe")->setText(kPlain);
        form.Button1Click();
        const std::string cipherText = ausgabe->text();
        key->setEditText(QStringLiteral("Ein anderer Schlüssel"));
        ausgabe->moveCursor(QTextCursor::End);
        QTest::keyClicks(ausgabe, "x");
        QTest::keyClick(ausgabe, Qt::Key_Backspace);
        QCOMPARE(ausgabe->text(), cipherText);
        form.findChild<QAction*>("copyAsTextBlock")->trigger();
        QCOMPARE(copiedBlockBytes(kKey), cipherText);

        QTest::keyClicks(ausgabe, "x");
        form.findChild<QAction*>("copyAsTextBlock")->trigger();
        QCOMPARE(copiedBlockBytes("Ein anderer Schl\xFCssel"), cipherText + "x");
    }

    // The key that the window remembers for sealing is wiped when the window goes.
    void theRememberedKeyIsWiped() {
        const QString key = QStringLiteral("Erinnerter-Schlüssel-0815");
        const std::string bytes = "Erinnerter-Schl\xFCssel-0815";
        std::size_t before = 0;
        {
            TForm1 form;
            control<QComboBox>(form, "Schluessel")->setEditText(key);
            control<TAnsiMemo>(form, "Eingabe")->setText(kPlain);
            form.Button1Click();
            control<QComboBox>(form, "Schluessel")->setEditText(QStringLiteral("anders"));
            before = wipewatch::wipedHolding(bytes);
        }
        QVERIFY(wipewatch::wipedHolding(bytes) > before);
    }

    // Sealing with a key that every Tarnwort has built in asks first; cancel copies nothing.
    void aShippedKeyAsksBeforeItSeals() {
        TForm1 form;
        form.setSealCosts(kSmall);
        control<QComboBox>(form, "Schluessel")->setEditText(QStringLiteral("Gärtnerei"));
        control<TAnsiMemo>(form, "Eingabe")->setText(kPlain);
        form.Button1Click();
        for (const auto answer : {QMessageBox::Cancel, QMessageBox::Yes}) {
            QGuiApplication::clipboard()->setText(QStringLiteral("vorher"));
            const auto seen = windowtest::answerBox(
                answer, [&] { form.findChild<QAction*>("copyAsTextBlock")->trigger(); });
            QCOMPARE(seen.title, QStringLiteral("Tarnwort"));
            QCOMPARE(seen.text, QStringLiteral("Dieser Schlüssel ist in jedem Tarnwort eingebaut "
                                               "und schützt nichts. Trotzdem kopieren?"));
            QCOMPARE(QGuiApplication::clipboard()->text().startsWith("-----BEGIN"),
                     answer == QMessageBox::Yes);
        }
        // The simple block protects nothing anyway, and asks nothing.
        const auto simple = windowtest::answerBox(QMessageBox::Cancel, [&] {
            form.findChild<QAction*>("copyAsSimpleTextBlock")->trigger();
        });
        QVERIFY(!simple.shown);
    }

    // A plain text from a simple block says so in Eingabe's tool tip; one from a sealed block
    // or a cipher text does not.
    void aSimpleBlockIsNamedAsUnchecked() {
        TForm1 form;
        control<QComboBox>(form, "Schluessel")->setEditText(QString::fromStdString(kKey));
        auto* ausgabe = control<TAnsiMemo>(form, "Ausgabe");
        auto* eingabe = control<TAnsiMemo>(form, "Eingabe");
        const std::string cipherText = cipher::Encrypt(kPlain, kKey);
        ausgabe->setPlainText(QString::fromLatin1(textblock::Write(cipherText)));
        form.Button2Click();
        QCOMPARE(eingabe->toolTip(),
                 QStringLiteral("Einfacher Textblock: nicht "
                                "geschützt und nicht auf Veränderung geprüft."));
        // It says so only of that text: a change of Eingabe takes it away.
        eingabe->appendPlainText(QStringLiteral("Eigenes"));
        QCOMPARE(eingabe->toolTip(), QString());
        form.Button2Click();
        QVERIFY(!eingabe->toolTip().isEmpty());
        ausgabe->setPlainText(
            QString::fromLatin1(textblock::WriteSealed(cipherText, kKey, kSmall)));
        form.Button2Click();
        QCOMPARE(eingabe->text(), kPlain);
        QCOMPARE(eingabe->toolTip(), QString());
    }

  private:
    // The cipher bytes of the block on the clipboard, a sealed one opened with the key.
    static std::string copiedBlockBytes(const std::string& key = kKey) {
        const QByteArray copied = QGuiApplication::clipboard()->text().toLatin1();
        const auto block = textblock::Find({copied.data(), std::size_t(copied.size())});
        if (!block) {
            return "(kein Textblock)";
        }
        try {
            return block->kind == textblock::TKind::Sealed ? textblock::Open(block->bytes, key)
                                                           : block->bytes;
        } catch (const textblock::TBlockError& e) {
            return e.what();
        }
    }
};

QTEST_MAIN(WindowTextBlockTest)
#include "WindowTextBlockTest.moc"
