// The shown-text rule between 8-bit text and the QStrings that the widgets hold.
#pragma once

#include <QString>

#include <string>
#include <string_view>

// What a field shows of its bytes.
QString ShownQString(std::string_view bytes);
// The bytes of what a field shows; throws TCommandError for a character without a byte.
std::string BytesOfShown(const QString& shown);
