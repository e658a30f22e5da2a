// The encrypt command (Button1Click: Eingabe -> Ausgabe) and the decrypt command
// (Button2Click: Ausgabe -> Eingabe), over the control operations only.
#pragma once

#include "ui/Controls.h"

namespace tarnwort {

// Both throw TCommandError for a run they refuse, before any visible step. Any other failure
// ends the run where it stands and leaves the controls as they are then.
void Button1Click(const TCommandControls& controls);
void Button2Click(const TCommandControls& controls);

}  // namespace tarnwort
