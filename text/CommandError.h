// A run that the commands refuse, with the German text that the error display shows.
#pragma once

#include <stdexcept>
#include <string>

namespace tarnwort {

class TCommandError : public std::runtime_error {
  public:
    explicit TCommandError(const std::string& utf8Message) : std::runtime_error(utf8Message) {}
};

}  // namespace tarnwort
