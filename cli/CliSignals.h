// What tarnwort-cli undoes when a signal ends it: the terminal's settings come back and a named
// temporary output file goes. And what it does when a signal stops it at the key prompt: the
// terminal gets its settings back while it is stopped, and no echo again when it goes on.
#pragma once

#include <csignal>

struct termios;

namespace tarnwort::cli {

// Installs the handlers once, for every signal whose default is to end the process and that
// another process or the terminal can send. SIGXFSZ is ignored, so that a write past the
// file-size limit fails with EFBIG and is reported like a full disk.
void InstallSignalCleanup();

// While a prompt runs: an ending signal first restores saved; SIGTSTP, SIGTTIN and SIGTTOU
// restore saved and stop the process, and when it goes on set quiet again and redraw the
// prompt; SIGCONT after another stop sets quiet again.
void GuardPrompt(int fd, const termios& saved, const termios& quiet);
void SetPromptText(const char* prompt);  // a string literal
void ReleasePrompt();
// While guarded, a signal first removes the file.
void GuardFile(const char* path);
void ReleaseFile();

// Holds the ending signals back for a few steps that must not be cut apart.
class TSignalsHeld {
  public:
    TSignalsHeld();
    ~TSignalsHeld();
    TSignalsHeld(const TSignalsHeld&) = delete;
    TSignalsHeld& operator=(const TSignalsHeld&) = delete;

  private:
    sigset_t m_previous;
};

}  // namespace tarnwort::cli
