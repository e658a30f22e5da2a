#include "ui/AnsiMemo.h"

#include "text/CommandError.h"
#include "ui/QtShownText.h"

#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>

TAnsiMemo::TAnsiMemo(QWidget* parent) : QPlainTextEdit(parent) {
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    applyWrapMode();
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        if (!m_ownChange) {
            forgetBytes();
        }
    });
    // Before the document lays the change out.
    connect(document(), &QTextDocument::contentsChange, this, &TAnsiMemo::noteLongRuns);
}

void TAnsiMemo::setWrapAtBlanks(bool atBlanks) {
    m_wrapAtBlanks = atBlanks;
    applyWrapMode();
}

void TAnsiMemo::applyWrapMode() {
    const auto mode = m_wrapAtBlanks && !m_longRun ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                                   : QTextOption::WrapAnywhere;
    if (wordWrapMode() != mode) {
        setWordWrapMode(mode);
    }
}

namespace {

// Qt's line breaking looks for the end of a word once for every line it lays out, so a run
// without a blank takes time that grows with the square of its length (a megabyte: most of a
// minute). Within this length it is quick.
constexpr qsizetype kLongRun = 4096;

bool hasLongRun(const QString& text) {
    qsizetype run = 0;
    for (const QChar c : text) {
        run = c.isSpace() ? 0 : run + 1;
        if (run > kLongRun) {
            return true;
        }
    }
    return false;
}

}  // namespace

void TAnsiMemo::prepareWrapFor(const QString& incoming, bool replacesAll) {
    // Set before the text goes in: a switch afterwards would make Qt lay it out twice.
    const bool longRun = hasLongRun(incoming);
    if (replacesAll ? longRun != m_longRun : longRun && !m_longRun) {
        m_longRun = longRun;
        applyWrapMode();
    }
}

void TAnsiMemo::noteLongRuns(int position, int, int added) {
    // A field that holds such a run wraps anywhere until its whole text is replaced by one
    // without: the run wraps as before, only prose beside it may break inside a word. Our own
    // insertions have set the mode before already; this catches typing, undo and the rest.
    const bool replacedAll = position == 0 && added >= document()->characterCount() - 1;
    if (!replacedAll && (m_longRun || added == 0)) {
        return;
    }
    bool longRun = false;
    const QTextBlock last = document()->findBlock(position + added);
    for (QTextBlock b = document()->findBlock(position); b.isValid() && !longRun; b = b.next()) {
        longRun = b.length() > kLongRun && hasLongRun(b.text());
        if (b == last) {
            break;
        }
    }
    if (longRun != m_longRun) {
        m_longRun = longRun;
        applyWrapMode();
    }
}

void TAnsiMemo::forgetBytes() {
    m_bytes.reset();
    m_cleared = false;
    m_holdsSet = false;
}

std::string TAnsiMemo::text() const {
    if (!m_bytes) {
        // toRawText keeps U+00A0, which toPlainText would turn into a space.
        m_bytes = BytesOfShown(document()->toRawText());
    }
    return *m_bytes;
}

std::string TAnsiMemo::textAsItStands(bool& readable) const {
    readable = true;
    try {
        return text();
    } catch (const tarnwort::TCommandError&) {
        // A text block is ASCII: its lines read the same in UTF-8 around any other character.
        readable = false;
        const QByteArray utf8 = toPlainText().toUtf8();
        return {utf8.constData(), static_cast<std::size_t>(utf8.size())};
    }
}

void TAnsiMemo::setText(std::string_view bytes) {
    ++m_setCount;
    try {
        if (text() == bytes) {
            m_holdsSet = true;
            return;
        }
    } catch (const tarnwort::TCommandError&) {
        // The field holds a character without a byte: it differs from any 8-bit text.
    }
    const QString replacement = ShownQString(bytes);
    std::string stored(bytes);
    prepareWrapFor(replacement, true);

    // The replaced text is kept for undo only while both texts together stay small; a larger
    // step cannot be undone, and nothing before it either, so that memory stays flat.
    QTextDocument* doc = document();
    const bool undoable = static_cast<std::size_t>(doc->characterCount() - 1) +
                              static_cast<std::size_t>(replacement.size()) <=
                          kUndoLimit;
    if (!undoable) {
        doc->clearUndoRedoStacks();
        doc->setUndoRedoEnabled(false);
    }
    m_ownChange = true;
    QTextCursor cursor(doc);
    if (m_cleared && undoable) {
        cursor.joinPreviousEditBlock();
    } else {
        cursor.beginEditBlock();
    }
    cursor.select(QTextCursor::Document);
    cursor.insertText(replacement);
    cursor.endEditBlock();
    // Qt merges a key typed right behind an edit block's last insert into that block: marked
    // unmodified, the document starts a step of its own with the next key, so that one undo
    // never takes a command's result away together with what was typed after it.
    doc->setModified(false);
    m_ownChange = false;
    doc->setUndoRedoEnabled(true);

    m_bytes = std::move(stored);
    m_cleared = bytes.empty();
    m_holdsSet = true;
}

QMimeData* TAnsiMemo::createMimeDataFromSelection() const {
    // The selection exactly as shown, line breaks as LF, and nothing richer.
    QString selected = textCursor().selectedText();
    selected.replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n');
    auto* data = new QMimeData;
    data->setText(selected);
    return data;
}

bool TAnsiMemo::canInsertFromMimeData(const QMimeData* source) const {
    return source->hasText();
}

void TAnsiMemo::insertFromMimeData(const QMimeData* source) {
    if (!source->hasText()) {
        return;
    }
    // LF and CR LF are line breaks; a lone CR stands for the byte 0x0D.
    QString pasted = source->text();
    pasted.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    pasted.replace(u'\r', QChar(0x240D));
    QTextCursor cursor = textCursor();
    prepareWrapFor(pasted, cursor.selectionStart() == 0 &&
                               cursor.selectionEnd() == document()->characterCount() - 1);
    cursor.insertText(pasted);
    setTextCursor(cursor);
    ensureCursorVisible();
}
