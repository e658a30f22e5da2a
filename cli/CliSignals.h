// What tarnwort-cli undoes when SIGINT, SIGTERM or SIGHUP ends it: the terminal's echo comes
// back and a named temporary output file goes.
#pragma once

#include <csignal>

struct termios;

namespace tarnwort::cli {

// Installs the handlers once. SIGXFSZ is ignored, so that a write past the file-size limit
// fails with EFBIG and is reported like a full disk.
void InstallSignalCleanup();

// While guarded, a signal first restores these terminal settings.
void GuardTerminal(int fd, const termios& saved);
void ReleaseTerminal();
// While guarded, a signal first removes the file.
void GuardFile(const char* path);
void ReleaseFile();

// Holds the three signals back for a few steps that must not be cut apart.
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
