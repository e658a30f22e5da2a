// What a screen reader says of the key box: its own name, never the key as its name. (On Linux
// Qt names an editable combo box by its text.)
#pragma once

// Installs, once per process, the accessible interface of the combo box named "Schluessel".
void InstallKeyBoxAccessibility();
