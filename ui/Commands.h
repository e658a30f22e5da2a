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
// The same, telling whether the cipher bytes came out of a simple block, which nobody has
// checked for changes.
void DecryptCommand(const TCommandControls& controls, bool& fromSimpleBlock);

// The text of Ausgabe and the cipher bytes that it stands for: the text itself while Ausgabe
// holds the encrypt command's unchanged output (which may happen to hold a BEGIN line), else the
// bytes of a text block in it (a sealed one opened with the key), else the text. Throws
// TBlockError for a damaged block, a wrong key or a changed sealed block, and TCommandError for
// a sealed block without a key.
struct TCipherSource {
    TCipherSource(std::string shown, const ITextField& ausgabe, std::string_view key);
    ~TCipherSource();  // an opened payload is wiped
    TCipherSource(const TCipherSource&) = delete;
    TCipherSource& operator=(const TCipherSource&) = delete;
    std::string_view bytes() const { return block ? std::string_view(*block) : text; }

    std::string text;
    std::optional<std::string> block;
    bool sealed = false;
};

}  // namespace tarnwort
