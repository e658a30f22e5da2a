// The error display: every failure that ends a command or escapes an event ends up here.
#pragma once

#include <exception>

class QWidget;

// A modal message box owned by `owner`: caption "Tarnwort", the stop icon, one OK button and
// the failure's German text with the full-stop rule.
void ShowFailure(QWidget* owner, std::exception_ptr failure);
