#include "ui/QtShownText.h"

#include "text/ShownText.h"

QString ShownQString(std::string_view bytes) {
    const std::u16string shown = tarnwort::shown::fromBytes(bytes);
    return QString::fromUtf16(shown.data(), static_cast<qsizetype>(shown.size()));
}

std::string BytesOfShown(const QString& shown) {
    return tarnwort::shown::toBytes(
        {reinterpret_cast<const char16_t*>(shown.utf16()), static_cast<std::size_t>(shown.size())});
}
