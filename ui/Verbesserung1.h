// The main form: its controls come from Verbesserung1.ui; the two buttons run the commands.
#pragma once

#include "app/Sealing.h"
#include "ui/Controls.h"
#include "ui/ElapsedTime.h"
#include "ui/FieldAdapters.h"
#include "ui_Verbesserung1.h"

#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

// The fonts that stand in for the form's "Arial" and "MS Sans Serif".
void SubstituteFormFonts();

class TForm1 : public QWidget {
    Q_OBJECT

  public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Smaller costs of the key derivation, for tests.
    void setSealCosts(textblock::TSealCosts costs) { m_sealCosts = costs; }

  public slots:
    void Button1Click();  // encrypt Eingabe into Ausgabe
    void Button2Click();  // decrypt Ausgabe into Eingabe

  protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void showAusgabeMenu(const QPoint& at);
    // A sealed block, or the simple one for readers of older files.
    void copyAusgabeAsTextBlock(bool sealed);
    void run(const std::function<void(const tarnwort::TCommandControls&)>& command);

    Ui::TForm1 ui;
    QAction* m_copyAsTextBlock;
    QAction* m_copyAsSimpleTextBlock;
    // What the last copy put into the clipboard, on Ausgabe for a few seconds.
    QLabel* m_copiedNote;
    QTimer* m_copiedNoteTimer;
    // The key of the last encrypt, and what its output was: a block is sealed with that key
    // exactly while Ausgabe holds those bytes, else with the key box's.
    secret::TSecret m_encryptKey;
    std::optional<secret::TFingerprint> m_encryptOutput;
    textblock::TSealCosts m_sealCosts = textblock::kDefaultCosts;
    std::unique_ptr<TComboField> m_key;
    std::unique_ptr<TProgressAdapter> m_progress;
    std::unique_ptr<TLabelCaption> m_caption;
    tarnwort::TSteadyClock m_clock;
    tarnwort::TTimeSettings m_timeSettings;
    bool m_shownOnce = false;
};
