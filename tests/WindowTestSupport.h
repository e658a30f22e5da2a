// Helpers of the window tests: the form's controls by name, the error box while it is open, and
// a watch that fails a test whose window opens a box that nobody expected (the test would wait
// for it forever).
#pragma once

#include "ui/AnsiMemo.h"
#include "ui/Verbesserung1.h"

#include <QApplication>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>

namespace windowtest {

template <class T>
T* control(TForm1& form, const char* name) {
    T* found = form.findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr) {
        qFatal("no control %s", name);
    }
    return found;
}

// The bytes of a memo read from its document, past any bytes it remembers.
inline std::string documentBytes(TAnsiMemo& memo) {
    TAnsiMemo fresh;
    QTextDocument* copy = memo.document()->clone(&fresh);
    copy->setDocumentLayout(new QPlainTextDocumentLayout(copy));
    fresh.setDocument(copy);
    return fresh.text();
}

struct TShownBox {
    bool shown = false;
    QString title;
    QString text;
    QString informative;  // what to do now, under the text
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    bool modal = false;
    QWidget* parent = nullptr;
};

// Whether a test waits for a box, which it then answers itself.
inline bool& boxExpected() {
    static bool expected = false;
    return expected;
}

// Runs `action`; the error box that it opens is recorded and closed with its OK button.
inline TShownBox answerBox(QMessageBox::StandardButton answer,
                           const std::function<void()>& action) {
    TShownBox seen;
    boxExpected() = true;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        seen = {true,           box->windowTitle(),
                box->text(),    box->informativeText(),
                box->icon(),    static_cast<int>(box->buttons().size()),
                box->isModal(), box->parentWidget()};
        box->button(answer)->click();
    });
    poll.start();
    action();
    poll.stop();
    boxExpected() = false;
    return seen;
}

// A box that no test waits for, open for two seconds, fails the test that runs with its text,
// and is closed, so that the test goes on to its end instead of waiting.
inline void watchUnexpectedBoxes() {
    auto* watch = new QTimer(qApp);
    watch->setInterval(250);
    QObject::connect(watch, &QTimer::timeout, [] {
        static QWidget* seen = nullptr;
        static int ticks = 0;
        QWidget* open = QApplication::activeModalWidget();
        ticks = open != nullptr && open == seen && !boxExpected() ? ticks + 1 : 0;
        seen = open;
        if (ticks < 8) {
            return;
        }
        const auto* box = qobject_cast<QMessageBox*>(open);
        const QByteArray what =
            ("a box that no test waits for was open for 2 s: " + open->windowTitle() + ": " +
             (box != nullptr ? box->text() : QString()))
                .toUtf8();
        QTest::qFail(what.constData(), __FILE__, __LINE__);
        open->close();
        ticks = 0;
    });
    watch->start();
}

}  // namespace windowtest

namespace {
void startWatchingBoxes() {
    windowtest::watchUnexpectedBoxes();
}
}  // namespace
Q_COREAPP_STARTUP_FUNCTION(startWatchingBoxes)

namespace windowtest {

inline TShownBox catchErrorBox(const std::function<void()>& action) {
    return answerBox(QMessageBox::Ok, action);
}

}  // namespace windowtest
