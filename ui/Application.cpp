#include "ui/Application.h"

#include "ui/ErrorDisplay.h"

#include <QLibraryInfo>
#include <QThreadPool>

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // The application name gives WM_CLASS "Tarnwort". No display name: X11 window titles would
    // carry it.
    setApplicationName(QStringLiteral("Tarnwort"));
    // Qt paints a gradient taller than 96 lines (the fields' scroll bars) in pieces on its
    // global thread pool, and the first picture started a thread for nearly every piece. One
    // thread paints a window of this size as fast, and Tarnwort gives the pool nothing else.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    // Message-box buttons and the fields' context menus in German.
    if (m_qtTexts.load(QStringLiteral("qtbase_de"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        installTranslator(&m_qtTexts);
    }
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowFailure(m_mainForm, std::current_exception());
        return false;  // the program goes on
    }
}
