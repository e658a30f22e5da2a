// Adapters of the key box, the progress bar and the time label to the command controls.
#pragma once

#include "ui/Controls.h"

#include <chrono>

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

// Keeps the logical range and position that the commands set and read exactly, and draws the
// bar (at once, as no event loop runs during a command) at the start and end of a run, when the
// position goes back to its minimum, and otherwise only when 40 ms have passed since the last
// drawing: a command on a short text draws it a few times, not once per character.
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
    // Draws the logical position now (after a run that failed part-way).
    void draw();

  private:
    void applyRange();

    QProgressBar& m_bar;
    std::int32_t m_min;
    std::int32_t m_max;
    std::int32_t m_position;
    std::int32_t m_checked;   // the position at which the clock was last read
    std::int64_t m_step = 1;  // the smallest change worth reading the clock for
    std::chrono::steady_clock::time_point m_drawnAt{};
    int m_updates = 0;
};

class TLabelCaption final : public tarnwort::ICaption {
  public:
    explicit TLabelCaption(QLabel& label) : m_label(label) {}
    void setCaption(std::string_view utf8) override;

  private:
    QLabel& m_label;
};
