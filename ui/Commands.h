// The encrypt command (Button1Click: Eingabe -> Ausgabe) and the decrypt command
// (Button2Click: Ausgabe -> Eingabe), over the control operations only.
#pragma once

#include "ui/Controls.h"

#include <optional>
#include <string>
#include <string_view>

namespace tarnwort {

// Both throw TCommandError for a run they refuse, before any visible step. Any other failure
// ends the run where it stands and leaves the controls as they are then.
void Button1Click(const TCommandControls& controls);
void Button2Click(const TCommandControls& controls);

// The text of Ausgabe and the cipher bytes that it stands for: the text itself while Ausgabe
// holds the encrypt command's unchanged output (which may happen to hold a BEGIN line), else the
// bytes of a text block in it, else the text. Throws TBlockError for a damaged block.
struct TCipherSource {
    explicit TCipherSource(const ITextField& ausgabe);
    // With the text already read.
    TCipherSource(std::string shown, const ITextField& ausgabe);
    std::string_view bytes() const { return block ? std::string_view(*block) : text; }

    std::string text;
    std::optional<std::string> block;
};

}  // namespace tarnwort
