#include "ui/ElapsedTime.h"

#include <algorithm>
#include <cstdint>

namespace tarnwort {

namespace {

bool isOneCharacter(const std::string& utf8) {
    const auto leads = std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    });
    return leads == 1;
}

std::string twoDigits(std::int64_t v) {
    return {static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
}

}  // namespace

std::string FormatLongTime(std::chrono::nanoseconds elapsed, const TTimeSettings& settings) {
    using namespace std::chrono;
    const std::int64_t ms = std::max<std::int64_t>(0, round<milliseconds>(elapsed).count());
    const std::int64_t secondsOfDay = (ms / 1000) % 86400;  // a time of day wraps at midnight
    std::int64_t hour = secondsOfDay / 3600;
    const std::int64_t minute = secondsOfDay / 60 % 60;
    const std::int64_t second = secondsOfDay % 60;
    const std::string& mark = hour < 12 ? settings.am : settings.pm;
    if (settings.twelveHour) {
        hour = hour % 12 == 0 ? 12 : hour % 12;
    }
    const std::string sep = isOneCharacter(settings.separator) ? settings.separator : ":";
    std::string time =
        (settings.leadingZero || hour >= 10) ? twoDigits(hour) : std::string(1, char('0' + hour));
    time += sep + twoDigits(minute) + sep + twoDigits(second);
    if (!settings.twelveHour || mark.empty()) {
        return time;
    }
    return settings.markBefore ? mark + " " + time : time + " " + mark;
}

std::string ElapsedCaption(std::chrono::nanoseconds elapsed, const TTimeSettings& settings) {
    return "Benötigte Zeit " + FormatLongTime(elapsed, settings);
}

}  // namespace tarnwort
