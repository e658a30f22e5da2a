// Tarnwort's entry: the application object, the German texts of Qt itself, the main form.
#include "ui/Application.h"
#include "ui/Verbesserung1.h"

#include <QLibraryInfo>
#include <QTranslator>

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    // The application name gives WM_CLASS "Tarnwort"; no display name, which X11 window titles
    // would carry.
    TApplication::setApplicationName(QStringLiteral("Tarnwort"));

    QTranslator qtTexts;
    if (qtTexts.load(QStringLiteral("qtbase_de"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        TApplication::installTranslator(&qtTexts);
    }

    TForm1 Form1;
    app.setMainForm(&Form1);
    Form1.show();
    TApplication::exec();
    return 0;
}
