#include "ui/Application.h"

#include "ui/ErrorDisplay.h"

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowFailure(m_mainForm, std::current_exception());
        return false;  // the program goes on
    }
}
