/*
 * Turns an exception into a message and blocks until the user closes its box.
 */
#include "ui/ErrorDisplay.h"

#include "app/FailureText.h"

#include <QMessageBox>

void ShowFailure(QWidget* owner, std::exception_ptr failure) {
    const std::string text = tarnwort::WithFullStop(tarnwort::FailureText(failure));
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Tarnwort"), QString::fromStdString(text),
                    QMessageBox::Ok, owner);
    // Without this, a text that looks like HTML would be rendered as markup.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}
