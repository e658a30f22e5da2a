// The page's own words as JSON, for the page's build to put into the page: {"de": {name:
// words}, "en": {…}}, where {} stands for what varies. Run under Node.js at build time.
#include "app/Catalogue.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace {

std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + '"';
}

}  // namespace

int main() {
    std::string json = "{";
    for (const bool english : {false, true}) {
        json += english ? ",\"en\":{" : "\"de\":{";
        bool first = true;
        for (const tarnwort::TPageWords& words : tarnwort::PageWords()) {
            json += (first ? "" : ",") + quoted(words.name) + ":" +
                    quoted(english ? words.english : words.german);
            first = false;
        }
        json += "}";
    }
    json += "}\n";
    return std::fputs(json.c_str(), stdout) >= 0 ? 0 : 1;
}
