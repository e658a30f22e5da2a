// Every message that the page shows from the layers below, in the programs' own German and in
// English for readers abroad, with the next step where a refusal would leave the user stuck.
// The German is looked up as it stands; {} in an entry stands for a part that varies (a
// character, a line, a count), which the English keeps in its place.
#pragma once

#include <string>
#include <string_view>

namespace tarnwort {

enum class TLanguage { German, English };

struct TSaid {
    std::string text;       // the message in the language asked for
    std::string next;       // what to do now, in the same language; empty where nothing is to do
    bool known = false;     // whether the catalogue holds the message (else text is the German)
    bool aboutKey = false;  // whether the key is what to mend (else the text)
};

// The front that shows the message: the next step names what the user has there (the page's
// field and its reload, the window's right field and its restart).
enum class TFront { Page, Window };

TSaid Said(std::string_view german, TLanguage language, TFront front = TFront::Page);

}  // namespace tarnwort
