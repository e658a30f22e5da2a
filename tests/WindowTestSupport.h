// Helpers of the window tests: the form's controls by name, and the error box while it is open.
#pragma once

#include "ui/AnsiMemo.h"
#include "ui/Verbesserung1.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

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
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    bool modal = false;
    QWidget* parent = nullptr;
};

// Runs `action`; the error box that it opens is recorded and closed with its OK button.
inline TShownBox answerBox(QMessageBox::StandardButton answer,
                           const std::function<void()>& action) {
    TShownBox seen;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        seen = {true,
                box->windowTitle(),
                box->text(),
                box->icon(),
                static_cast<int>(box->buttons().size()),
                box->isModal(),
                box->parentWidget()};
        box->button(answer)->click();
    });
    poll.start();
    action();
    poll.stop();
    return seen;
}

inline TShownBox catchErrorBox(const std::function<void()>& action) {
    return answerBox(QMessageBox::Ok, action);
}

}  // namespace windowtest
