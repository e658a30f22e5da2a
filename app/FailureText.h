// What the fronts show for a failure: a refused run's reason, and a reason of its kind for the
// standard exceptions, whose own messages are English.
#pragma once

#include "text/Reason.h"

#include <exception>
#include <string>

namespace tarnwort {

TMessage FailureOf(std::exception_ptr failure);
// Its German text.
std::string FailureText(std::exception_ptr failure);

// A full stop is appended when the text is not empty and its last character's code is greater
// than that of the full stop (46).
std::string WithFullStop(std::string utf8);

}  // namespace tarnwort
