// The error display's German texts and its full-stop rule.
#include "app/FailureText.h"

#include "text/CommandError.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace {

using tarnwort::FailureText;
using tarnwort::WithFullStop;

TEST(FailureText, FullStopRule) {
    const std::pair<std::string, std::string> cases[] = {
        {"Fehler", "Fehler."},
        {"Warum?", "Warum?."},
        {"Zeit:", "Zeit:."},
        {"Zeile 7", "Zeile 7."},
        {"Maß", "Maß."},
        {"Ende.", "Ende."},
        {"Halt!", "Halt!"},
        {"(siehe oben)", "(siehe oben)"},
        {"Trenner -", "Trenner -"},
        {"", ""},
    };
    for (const auto& [text, shown] : cases) {
        EXPECT_EQ(WithFullStop(text), shown) << text;
    }
}

TEST(FailureText, GermanTextOfEachKind) {
    EXPECT_EQ(FailureText(std::make_exception_ptr(std::bad_alloc())), "Zu wenig Arbeitsspeicher");
    EXPECT_EQ(FailureText(std::make_exception_ptr(
                  tarnwort::TCommandError(tarnwort::TReason::TooLong, {"12"}))),
              "Der Text ist zu lang: höchstens 12 Zeichen sind möglich.");
    EXPECT_EQ(FailureText(std::make_exception_ptr(std::runtime_error("english"))),
              "Ein unerwarteter Fehler ist aufgetreten");
    EXPECT_EQ(FailureText(std::make_exception_ptr(42)), "Ein unbekannter Fehler ist aufgetreten");
}

}  // namespace
