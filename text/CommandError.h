// A run that the commands refuse: its reason and arguments, and as its what() the German text
// that the error display shows.
#pragma once

#include "text/Reason.h"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tarnwort {

class TCommandError : public std::runtime_error {
  public:
    explicit TCommandError(TReason reason, std::vector<TWords> args = {})
        : TCommandError(TMessage{reason, std::move(args)}) {}
    explicit TCommandError(TMessage message)
        : std::runtime_error(GermanOf(message)), m_message(std::move(message)) {}
    const TMessage& message() const { return m_message; }

  private:
    TMessage m_message;
};

}  // namespace tarnwort
