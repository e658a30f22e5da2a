// The floor of the window's start: a bare QPlainTextEdit of the window's size, shown.
#include <QApplication>
#include <QPlainTextEdit>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QPlainTextEdit field;
    field.resize(683, 483);
    field.show();
    return QApplication::exec();
}
