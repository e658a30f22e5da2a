// What tarnwort-cli undoes when a signal ends it: the terminal's settings come back and a named
// temporary output file goes, also when the input file is cut short while it is mapped. And what it
// does when a signal stops it at the key prompt: the terminal gets its settings back while it is
// stopped, and no echo again when it goes on.
#pragma once

#include <csignal>
#include <cstddef>

struct termios;

namespace tarnwort::cli {

// Installs the handlers once, for every signal whose default is to end the process: those that
// another process or the terminal sends, the real-time ones, and those of a fault (SIGSEGV,
// SIGBUS, SIGABRT, …), which clean up and then end the process as the fault would have. Under
// the sanitizers the faults stay theirs (kCleansUpAfterFaults is false). SIGXFSZ is ignored,
// so that a write past the file-size limit fails with EFBIG and is reported like a full disk.
void InstallSignalCleanup();
extern const bool kCleansUpAfterFaults;

// While a prompt runs: an ending signal first restores saved; SIGTSTP, SIGTTIN and SIGTTOU
// restore saved, give back the terminal's lock (device, where there is one) so that another
// prompt need not wait for a stopped one, and stop the process; going on after any stop takes
// the lock again, sets quiet again, says that the answer begins again and redraws the prompt.
void GuardPrompt(int fd, int device, const termios& saved, const termios& quiet);
void SetPromptText(const char* prompt);  // a string literal
// Until the prompt: an ending signal restores saved on fd (which this keeps open).
void GuardTerminal(int fd, const termios& saved);
// Whether the process went on after a stop since last asked: the answer begins again.
bool TakeBegunAgain();
void ReleasePrompt();
// While guarded, a signal first removes the file.
void GuardFile(const char* path);
void ReleaseFile();
// While guarded, a fault in reading the mapped input (the file was cut short under it) ends the
// process with a German message, after the cleanup above, instead of the runtime's crash. A
// SIGBUS that was sent, not raised by a page, ends it as that signal, after the cleanup.
void GuardMapping(const void* start, std::size_t size);
void ReleaseMapping();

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
