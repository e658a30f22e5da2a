#include "ui/ErrorDisplay.h"

#include "app/Catalogue.h"
#include "app/FailureText.h"

#include <QMessageBox>

void ShowFailure(QWidget* owner, std::exception_ptr failure) {
    const tarnwort::TMessage message = tarnwort::FailureOf(failure);
    const std::string text = tarnwort::WithFullStop(tarnwort::GermanOf(message));
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Tarnwort"), QString::fromStdString(text),
                    QMessageBox::Ok, owner);
    box.setTextFormat(Qt::PlainText);
    // What to do now, as the page says it, under what happened.
    const tarnwort::TSaid said =
        tarnwort::Said(message, tarnwort::TLanguage::German, tarnwort::TFront::Window);
    box.setInformativeText(QString::fromStdString(said.next));
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}
