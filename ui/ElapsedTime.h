// The caption "Benötigte Zeit " and the elapsed time in the locale's long time format.
#pragma once

#include <chrono>
#include <string>

namespace tarnwort {

// The locale's settings that build the long time format; the defaults are German.
struct TTimeSettings {
    bool leadingZero = true;      // two-digit hour
    std::string separator = ":";  // UTF-8; used only when it is one character
    bool twelveHour = false;
    std::string am;  // UTF-8 marks of the 12-hour clock
    std::string pm;
    bool markBefore = false;  // the mark stands before the time
};

// The time of day that lies `elapsed` after midnight, to the nearest millisecond, in whole
// seconds, in the long time format.
std::string FormatLongTime(std::chrono::nanoseconds elapsed, const TTimeSettings& settings);
std::string ElapsedCaption(std::chrono::nanoseconds elapsed, const TTimeSettings& settings);

}  // namespace tarnwort
