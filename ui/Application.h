// The application object: the name "Tarnwort", Qt's own texts in German, and the error display
// for every failure that escapes an event.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QTranslator>
#include <QWidget>

class TApplication : public QApplication {
    Q_OBJECT

  public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
    void setMainForm(QWidget* form) { m_mainForm = form; }

  private:
    QTranslator m_qtTexts;
    QPointer<QWidget> m_mainForm;
};
