// Fakes of the control operations that record every visible operation in order.
#pragma once

#include "ui/Controls.h"
#include "ui/ElapsedTime.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tarnwort::fakes {

// The log; off for the benchmarks.
struct TLog {
    bool enabled = true;
    std::vector<std::string> entries;
    // The entry is made only when the log is on, so that a run with the log off allocates
    // nothing of the log's.
    template <class MakeEntry>
    void add(MakeEntry&& make) {
        if (enabled) {
            entries.push_back(make());
        }
    }
};

inline std::string shortText(std::string_view text) {
    if (text.size() <= 48) {
        return std::string(text);
    }
    std::string said(1, '<');
    said += std::to_string(text.size());
    said += " bytes>";
    return said;
}

class TFakeField final : public ITextField {
  public:
    TFakeField(std::string name, std::string text, TLog& log)
        : m_name(std::move(name)), m_text(std::move(text)), m_log(log) {}
    std::string text() const override {
        m_log.add([&] { return m_name + ".get"; });
        return m_text;
    }
    void setText(std::string_view text) override {
        if (text == m_text) {
            m_holdsSet = true;
            return;  // the field is not touched
        }
        if (failOnSet) {
            throw std::bad_alloc();
        }
        m_text = text;
        m_holdsSet = true;
        m_log.add([&] { return m_name + "=" + shortText(text); });
    }
    bool holdsTextSet() const override { return m_holdsSet; }
    // The user changes the text.
    void type(std::string text) {
        m_text = std::move(text);
        m_holdsSet = false;
    }
    const std::string& value() const { return m_text; }
    bool failOnSet = false;

  private:
    std::string m_name;
    std::string m_text;
    bool m_holdsSet = false;  // a text given at construction came from elsewhere
    TLog& m_log;
};

class TFakeProgress final : public IProgressBar {
  public:
    explicit TFakeProgress(TLog& log) : m_log(log) {}
    std::int32_t min() const override { return m_min; }
    std::int32_t max() const override { return m_max; }
    std::int32_t position() const override { return m_position; }
    void setMin(std::int32_t v) override {
        m_min = v;
        m_log.add([&] { return "Min=" + std::to_string(v); });
    }
    void setMax(std::int32_t v) override {
        m_max = v;
        m_log.add([&] { return "Max=" + std::to_string(v); });
    }
    void setPosition(std::int32_t v) override {
        if (failAtPosition == v) [[unlikely]] {
            throw std::runtime_error("Fortschritt gestört");
        }
        m_position = v;
        peak = std::max(peak, v);
        if (m_log.enabled) [[unlikely]] {
            logPosition(v);
        }
    }
    std::optional<std::int32_t> failAtPosition;
    std::int32_t peak = 0;  // the highest position ever set

  private:
    [[gnu::noinline]] void logPosition(std::int32_t v) {
        m_log.add([&] { return "Position=" + std::to_string(v); });
    }
    std::int32_t m_min = 0;
    std::int32_t m_max = 100;
    std::int32_t m_position = 0;
    TLog& m_log;
};

class TFakeCaption final : public ICaption {
  public:
    explicit TFakeCaption(TLog& log) : m_log(log) {}
    void setCaption(std::string_view utf8) override {
        if (utf8 == caption) {
            return;
        }
        caption = utf8;
        m_log.add([&] { return "Label4=" + caption; });
    }
    std::string caption;

  private:
    TLog& m_log;
};

// Each reading moves the clock on by `step`.
class TFakeClock final : public IClock {
  public:
    explicit TFakeClock(TLog& log) : m_log(log) {}
    std::chrono::steady_clock::time_point now() override {
        m_log.add([] { return std::string("clock"); });
        const auto t = m_time;
        m_time += step;
        return t;
    }
    std::chrono::nanoseconds step{std::chrono::milliseconds(2700)};

  private:
    std::chrono::steady_clock::time_point m_time{std::chrono::hours(1000)};
    TLog& m_log;
};

// The form's controls as they stand after start-up.
struct TFakeForm {
    explicit TFakeForm(std::string eingabe = {}, std::string ausgabe = {}, std::string key = {})
        : Eingabe("Eingabe", std::move(eingabe), log),
          Ausgabe("Ausgabe", std::move(ausgabe), log),
          Schluessel("Schluessel", std::move(key), log),
          ProgressBar1(log),
          Label4(log),
          clock(log) {}
    TCommandControls controls() {
        return {Eingabe, Ausgabe, Schluessel, ProgressBar1, Label4, clock, timeSettings};
    }
    TLog log;
    TFakeField Eingabe;
    TFakeField Ausgabe;
    TFakeField Schluessel;
    TFakeProgress ProgressBar1;
    TFakeCaption Label4;
    TFakeClock clock;
    TTimeSettings timeSettings;
};

}  // namespace tarnwort::fakes
