#include "ui/AnsiMemo.h"

#include "ui/CommandError.h"
#include "ui/QtShownText.h"

#include <QMimeData>
#include <QTextCursor>

TAnsiMemo::TAnsiMemo(QWidget* parent) : QPlainTextEdit(parent) {
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        if (!m_ownChange) {
            forgetBytes();
        }
    });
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

    m_ownChange = true;
    QTextCursor cursor(document());
    if (m_cleared) {
        cursor.joinPreviousEditBlock();
    } else {
        cursor.beginEditBlock();
    }
    cursor.select(QTextCursor::Document);
    cursor.insertText(replacement);
    cursor.endEditBlock();
    m_ownChange = false;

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
    textCursor().insertText(pasted);
    ensureCursorVisible();
}
