// The elapsed-time caption in the locale's long time format.
#include "ui/ElapsedTime.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using tarnwort::TTimeSettings;

struct Row {
    const char* name;
    std::chrono::nanoseconds elapsed;
    TTimeSettings settings;
    const char* caption;
};

class Caption : public testing::TestWithParam<Row> {};

TEST_P(Caption, IsTheLongTimeFormat) {
    EXPECT_EQ(tarnwort::ElapsedCaption(GetParam().elapsed, GetParam().settings),
              GetParam().caption);
}

// The defaults: 24 hours, two-digit hours and a colon. The two functions below each change one of
// them and keep the rest.
const TTimeSettings kGerman{};

TTimeSettings withSeparator(std::string separator) {
    TTimeSettings s;
    s.separator = std::move(separator);
    return s;
}

TTimeSettings withoutLeadingZero() {
    TTimeSettings s;
    s.leadingZero = false;
    return s;
}
// Twelve-hour clock without a leading zero, with the mark after the time; kMarkBefore has the zero
// and puts its mark first.
const TTimeSettings kUsMarkAfter{false, ":", true, "AM", "PM", false};
const TTimeSettings kMarkBefore{true, ":", true, "午前", "午後", true};

// The time is first rounded to milliseconds and then cut to seconds: 2999.6 ms becomes 3000 ms and
// shows 3, while 999 ms shows 0. Whole days drop out, so 25 h 2 s shows 01:00:02. On the
// twelve-hour clock hour 0 is written as 12 and hour 13 as 1. A separator of two characters is not
// used; the colon takes its place.
INSTANTIATE_TEST_SUITE_P(
    ElapsedTime, Caption,
    testing::Values(
        Row{"German27Seconds", 2700ms, kGerman, "Benötigte Zeit 00:00:02"},
        Row{"SubSecond", 999ms, kGerman, "Benötigte Zeit 00:00:00"},
        Row{"RoundedToMillisecond", 2999600us, kGerman, "Benötigte Zeit 00:00:03"},
        Row{"HoursMinutes", 3h + 25min + 7s, kGerman, "Benötigte Zeit 03:25:07"},
        Row{"NoLeadingZero", 3h + 25min + 7s, withoutLeadingZero(), "Benötigte Zeit 3:25:07"},
        Row{"TwelveHourZeroIs12", 5s, kUsMarkAfter, "Benötigte Zeit 12:00:05 AM"},
        Row{"TwelveHourAfternoon", 13h + 1min, kUsMarkAfter, "Benötigte Zeit 1:01:00 PM"},
        Row{"MarkBefore", 14h, kMarkBefore, "Benötigte Zeit 午後 02:00:00"},
        Row{"SingleCharacterSeparator", 61s, withSeparator("."), "Benötigte Zeit 00.01.01"},
        Row{"TwoCharacterSeparatorFallsBack", 61s, withSeparator(".."), "Benötigte Zeit 00:01:01"},
        Row{"PastADayWraps", 25h + 2s, kGerman, "Benötigte Zeit 01:00:02"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
