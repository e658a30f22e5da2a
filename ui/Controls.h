// The few control operations that the encrypt and decrypt commands use. The window adapts its
// widgets to them; the tests use fakes.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarnwort {

struct TTimeSettings;

// A field holding one 8-bit text (Windows-1252 bytes, any byte value).
class ITextField {
  public:
    virtual ~ITextField() = default;
    virtual std::string text() const = 0;
    // The text as it stands, for a text block to be looked for in it: the 8-bit text, or where
    // a character has no byte (text() would refuse it), its UTF-8, and readable false.
    virtual std::string textAsItStands(bool& readable) const {
        readable = true;
        return text();
    }
    // Setting the text that the field already holds does nothing.
    virtual void setText(std::string_view text) = 0;
    // Whether the field still holds what the last setText gave it, changed since by nothing
    // else (typing, pasting, dropping, undo).
    virtual bool holdsTextSet() const = 0;
};

class IProgressBar {
  public:
    virtual ~IProgressBar() = default;
    virtual std::int32_t min() const = 0;
    virtual std::int32_t max() const = 0;
    virtual std::int32_t position() const = 0;
    virtual void setMin(std::int32_t value) = 0;
    virtual void setMax(std::int32_t value) = 0;
    virtual void setPosition(std::int32_t value) = 0;
};

class ICaption {
  public:
    virtual ~ICaption() = default;
    virtual void setCaption(std::string_view utf8) = 0;
};

class IClock {
  public:
    virtual ~IClock() = default;
    virtual std::chrono::steady_clock::time_point now() = 0;
};

class TSteadyClock final : public IClock {
  public:
    std::chrono::steady_clock::time_point now() override {
        return std::chrono::steady_clock::now();
    }
};

// What both commands work on.
struct TCommandControls {
    ITextField& Eingabe;
    ITextField& Ausgabe;
    ITextField& Schluessel;
    IProgressBar& ProgressBar1;
    ICaption& Label4;
    IClock& clock;
    const TTimeSettings& timeSettings;
};

}  // namespace tarnwort
