// Every message that the fronts show, rendered from its reason: in the programs' own German or
// in English for readers abroad, with the next step where a refusal would leave the user stuck,
// worded for the front that shows it. The page's own words (its states, its files, the
// clipboard) are here too, so that every word the page says comes from one catalogue.
#pragma once

#include "text/Reason.h"

#include <span>
#include <string>
#include <string_view>

namespace tarnwort {

enum class TLanguage { German, English };

struct TSaid {
    std::string text;       // the message in the language asked for
    std::string next;       // what to do now, in the same language; empty where nothing is to do
    bool aboutKey = false;  // whether the key is what to mend (else the text)
};

// The front that shows the message: the next step names what the user has there (the page's
// field and its reload, the window's right field and its restart).
enum class TFront { Page, Window };

TSaid Said(const TMessage& message, TLanguage language, TFront front = TFront::Page);
// What helps on after the message, alone.
std::string_view NextStep(TNextStep step, TLanguage language, TFront front = TFront::Page);

// The page's own words, by the names its script uses; {} stands for what varies.
struct TPageWords {
    std::string_view name;
    std::string_view german;
    std::string_view english;
};
std::span<const TPageWords> PageWords();

}  // namespace tarnwort
