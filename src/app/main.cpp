#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle("Rodedu Spectrum Analyzer");
    window.resize(842, 519);
    window.show();
    return app.exec();
}
