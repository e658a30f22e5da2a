// Adapters of the key box, the progress bar and the time label to the command controls.
#pragma once

#include "ui/Controls.h"

class QComboBox;
class QLabel;
class QProgressBar;

// The key box's edit part, read by the shown-text rule.
class TComboField final : public tarnwort::ITextField {
  public:
    explicit TComboField(QComboBox& box) : m_box(box) {}
    std::string text() const override;
    void setText(std::string_view bytes) override;
    bool holdsTextSet() const override { return false; }

  private:
    QComboBox& m_box;
};

// Keeps the logical range and position that the commands set and read, and passes a position
// to the widget only when the drawn bar would change, painting it at once.
class TProgressAdapter final : public tarnwort::IProgressBar {
  public:
    explicit TProgressAdapter(QProgressBar& bar);
    std::int32_t min() const override { return m_min; }
    std::int32_t max() const override { return m_max; }
    std::int32_t position() const override { return m_position; }
    void setMin(std::int32_t value) override;
    void setMax(std::int32_t value) override;
    void setPosition(std::int32_t value) override;
    int widgetUpdates() const { return m_updates; }

  private:
    void applyRange();
    void draw();

    QProgressBar& m_bar;
    std::int32_t m_min;
    std::int32_t m_max;
    std::int32_t m_position;
    std::int32_t m_drawn;
    std::int64_t m_step = 1;  // the smallest change worth drawing
    int m_updates = 0;
};

class TLabelCaption final : public tarnwort::ICaption {
  public:
    explicit TLabelCaption(QLabel& label) : m_label(label) {}
    void setCaption(std::string_view utf8) override;

  private:
    QLabel& m_label;
};
