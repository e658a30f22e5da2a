// The window's controls and nothing of Tarnwort's: the form as Qt builds it from its .ui file,
// in the window's fonts, shown. What Qt alone takes to start this window.
#include "ui/Verbesserung1.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    SubstituteFormFonts();
    QWidget form;
    Ui::TForm1 ui;
    ui.setupUi(&form);
    form.move(318, 191);
    form.show();
    return QApplication::exec();
}
