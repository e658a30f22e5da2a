// The main form: its controls come from Verbesserung1.ui; the two buttons run the commands.
#pragma once

#include "ui/Controls.h"
#include "ui/ElapsedTime.h"
#include "ui/FieldAdapters.h"
#include "ui_Verbesserung1.h"

#include <QWidget>

#include <memory>

class TForm1 : public QWidget {
    Q_OBJECT

  public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

  public slots:
    void Button1Click();  // encrypt Eingabe into Ausgabe
    void Button2Click();  // decrypt Ausgabe into Eingabe

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void showAusgabeMenu(const QPoint& at);
    void copyAusgabeAsTextBlock();
    void run(void (*command)(const tarnwort::TCommandControls&));

    Ui::TForm1 ui;
    QAction* m_copyAsTextBlock;
    std::unique_ptr<TComboField> m_key;
    std::unique_ptr<TProgressAdapter> m_progress;
    std::unique_ptr<TLabelCaption> m_caption;
    tarnwort::TSteadyClock m_clock;
    tarnwort::TTimeSettings m_timeSettings;
};
