// The German text that the error display shows for a failure.
#pragma once

#include <exception>
#include <string>

namespace tarnwort {

// The failure's own message for a refused run; a German text of its kind for the standard
// exceptions, whose own messages are English.
std::string FailureText(std::exception_ptr failure);

// A full stop is appended when the text is not empty and its last character's code is greater
// than that of the full stop (46).
std::string WithFullStop(std::string utf8);

}  // namespace tarnwort
