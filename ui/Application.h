// The application object: its error display catches every failure that escapes an event.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QWidget>

class TApplication : public QApplication {
    Q_OBJECT

  public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
    void setMainForm(QWidget* form) { m_mainForm = form; }

  private:
    QPointer<QWidget> m_mainForm;
};
