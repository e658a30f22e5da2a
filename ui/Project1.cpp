// Tarnwort's entry: the application object, the main form, the event loop.
#include "ui/Application.h"
#include "ui/Verbesserung1.h"

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    TForm1 Form1;
    app.setMainForm(&Form1);
    Form1.show();
    TApplication::exec();
    return 0;
}
