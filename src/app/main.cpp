#include <QApplication>
#include <QLabel>

// Minimal start until the main window lands.
int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("QSL Sync"));
    label.show();
    return app.exec();
}
