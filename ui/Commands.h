// The encrypt command (Button1Click: Eingabe -> Ausgabe) and the decrypt command
// (Button2Click: Ausgabe -> Eingabe), over the control operations only.
#pragma once

#include "app/CipherSource.h"
#include "secret/Secret.h"
#include "ui/Controls.h"

#include <cstddef>
#include <string>

namespace tarnwort {

// Both throw TCommandError for a run they refuse, before any visible step. Any other failure
// ends the run where it stands and leaves the controls as they are then.
void Button1Click(const TCommandControls& controls);
void Button2Click(const TCommandControls& controls);

// What a run leaves for the window beside the controls, filled in as the run goes, so that it
// holds what was known when a run failed part-way.
struct TEncryptReport {
    secret::TSecret key;  // the key that the run read, and encrypted with
};
struct TDecryptReport {
    TCipherOrigin origin = TCipherOrigin::CipherText;
    std::string notice;  // where the plain text came from, when the user should know
};
void EncryptCommand(const TCommandControls& controls, TEncryptReport& report);
void DecryptCommand(const TCommandControls& controls, TDecryptReport& report);

// What Ausgabe holds, read by the window's steps: the text itself while it holds the encrypt
// command's unchanged output (which may happen to hold a BEGIN line), else a block found in the
// text as it stands, else the text by the field rule.
TCipherSource ReadAusgabe(const ITextField& ausgabe);

}  // namespace tarnwort
