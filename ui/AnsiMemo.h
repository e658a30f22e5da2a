// A multi-line field that holds 8-bit text: it shows its bytes and reads them back by the
// shown-text rule, and keeps every byte through copy, paste and drag-and-drop.
#pragma once

#include "ui/Controls.h"

#include <QPlainTextEdit>

#include <cstdint>
#include <optional>
#include <string>

class TAnsiMemo : public QPlainTextEdit, public tarnwort::ITextField {
    Q_OBJECT

  public:
    // A command's change can be undone while the replaced and the new text together hold no
    // more characters than this.
    static constexpr std::size_t kUndoLimit = 8 << 20;

    explicit TAnsiMemo(QWidget* parent = nullptr);

    // Throws TCommandError for a character that has no byte.
    std::string text() const override;
    std::string textAsItStands(bool& readable) const override;
    // One undoable step; a set that follows this field's own clearing joins that step.
    void setText(std::string_view bytes) override;
    bool holdsTextSet() const override { return m_holdsSet; }
    // Long lines wrap at blanks where they can (plain text), or anywhere (cipher text). A
    // field that holds a very long run without a blank wraps anywhere in either case.
    void setWrapAtBlanks(bool atBlanks);
    // How many times setText has been called.
    std::uint64_t setCount() const { return m_setCount; }

  protected:
    QMimeData* createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

  private:
    void forgetBytes();
    void applyWrapMode();
    void prepareWrapFor(const QString& incoming, bool replacesAll);
    void noteLongRuns(int position, int removed, int added);

    mutable std::optional<std::string> m_bytes;  // the bytes of the document, while unchanged
    bool m_cleared = false;                      // the last change was our own clearing
    bool m_holdsSet = false;                     // no change since the last setText
    std::uint64_t m_setCount = 0;
    bool m_wrapAtBlanks = true;
    bool m_longRun = false;  // the field holds a run without a blank too long for word wrap
    bool m_ownChange = false;
};
