// A run that the commands refuse, with the German text that the error display shows.
#pragma once

#include <stdexcept>
#include <string>

namespace tarnwort {

class TCommandError : public std::runtime_error {
  public:
    explicit TCommandError(const std::string& utf8Message) : std::runtime_error(utf8Message) {}
};

// An input that another program changed while it was read, found when it was read again.
inline constexpr const char* kInputChanged =
    "Die Eingabe hat sich geändert, während sie gelesen wurde.";

}  // namespace tarnwort
