#include "ui/FieldAdapters.h"

#include "text/CommandError.h"
#include "text/Utf8Text.h"
#include "ui/QtShownText.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>

#include <algorithm>

std::string TComboField::text() const {
    try {
        return BytesOfShown(m_box.currentText());
    } catch (const tarnwort::TCommandError&) {
        tarnwort::utf8text::RefuseKeyCharacter();  // the message shows nothing of the key
    }
}

void TComboField::setText(std::string_view bytes) {
    const QString text = ShownQString(bytes);
    if (m_box.currentText() != text) {
        m_box.setEditText(text);
    }
}

TProgressAdapter::TProgressAdapter(QProgressBar& bar)
    : m_bar(bar),
      m_min(bar.minimum()),
      m_max(bar.maximum()),
      m_position(bar.value()),
      m_checked(bar.value()) {}

void TProgressAdapter::setMin(std::int32_t value) {
    m_min = value;
    applyRange();
}

void TProgressAdapter::setMax(std::int32_t value) {
    m_max = value;
    applyRange();
}

void TProgressAdapter::setPosition(std::int32_t value) {
    m_position = value;
    if (value == m_min) {
        draw();
        return;
    }
    // The clock is read only when the bar could have moved by a thousandth.
    const std::int64_t moved = static_cast<std::int64_t>(value) - m_checked;
    if (moved < m_step && moved > -m_step) {
        return;
    }
    m_checked = value;
    if (std::chrono::steady_clock::now() - m_drawnAt >= std::chrono::milliseconds(40)) {
        draw();
    }
}

void TProgressAdapter::applyRange() {
    // A range of 0 to 0 would make the widget show a busy animation; it is drawn empty instead.
    m_bar.setRange(m_min, std::max(m_max, m_min + 1));
    m_step = std::max<std::int64_t>(1, (static_cast<std::int64_t>(m_max) - m_min) / 1000);
}

void TProgressAdapter::draw() {
    m_checked = m_position;
    m_drawnAt = std::chrono::steady_clock::now();
    m_bar.setValue(std::clamp(m_position, m_bar.minimum(), m_bar.maximum()));
    ++m_updates;
    m_bar.repaint();  // no event loop runs during a command
}

void TLabelCaption::setCaption(std::string_view utf8) {
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    if (m_label.text() != text) {
        m_label.setText(text);
        m_label.adjustSize();  // the label widens to its text
        // and the canvas with it, so that the window's scroll bar reaches the label's end.
        QWidget* canvas = m_label.parentWidget();
        const int right = m_label.geometry().right() + 1;
        if (canvas != nullptr && right > canvas->width()) {
            canvas->setFixedWidth(right);
        }
    }
}
