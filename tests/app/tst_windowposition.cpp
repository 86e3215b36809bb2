// A stored window position restored onto a desktop of two screens side by side: kept where it
// shows, pulled onto the nearest screen where it would show on none.

#include "app/WindowPosition.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

using namespace qslsync;

namespace {

// Screen A at 0,0 1920x1080 and screen B right of it, 1280x1024, both at 96 dots per inch.
const QByteArray kTwoScreens = R"({"screens": [
    {"name": "A", "x": 0, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96},
    {"name": "B", "x": 1920, "y": 0, "width": 1280, "height": 1024, "logicalDpi": 96}
]})";

const QSize kWindowSize(400, 300);

} // namespace

class TestWindowPosition : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theDesktopHasTwoScreens() { QCOMPARE(QGuiApplication::screens().size(), 2); }

    void restoredCorner_data() {
        QTest::addColumn<QPoint>("stored");
        QTest::addColumn<QPoint>("restored");

        QTest::newRow("on A") << QPoint(100, 50) << QPoint(100, 50);
        QTest::newRow("on B") << QPoint(2000, 100) << QPoint(2000, 100);
        QTest::newRow("across the border of A and B") << QPoint(1700, 200) << QPoint(1700, 200);
        QTest::newRow("mostly right of B, its edge in sight")
            << QPoint(3100, 100) << QPoint(3100, 100);
        QTest::newRow("far right of B") << QPoint(5000, 100) << QPoint(2800, 100);
        QTest::newRow("far left of A") << QPoint(-3000, 200) << QPoint(0, 200);
        QTest::newRow("above A") << QPoint(300, -900) << QPoint(300, 0);
        QTest::newRow("below A") << QPoint(500, 3000) << QPoint(500, 780);
        // Below B's bottom and right of A: B is nearer.
        QTest::newRow("below B, where A is not") << QPoint(2100, 1050) << QPoint(2100, 724);
        QTest::newRow("far up and left") << QPoint(-5000, -5000) << QPoint(0, 0);
    }
    void restoredCorner() {
        QFETCH(QPoint, stored);
        QFETCH(QPoint, restored);
        QWidget window;
        window.resize(kWindowSize);
        RestoreWindowPosition({{QStringLiteral("Left"), QString::number(stored.x())},
                               {QStringLiteral("Top"), QString::number(stored.y())},
                               {QStringLiteral("PixelsPerInch"), QStringLiteral("96")}},
                              window);
        QCOMPARE(window.pos(), restored);
    }

    void aWindowLargerThanTheScreenShowsItsTopLeftCorner() {
        QWidget window;
        window.resize(3000, 2000);
        RestoreWindowPosition({{QStringLiteral("Left"), QStringLiteral("-9000")},
                               {QStringLiteral("Top"), QStringLiteral("300")},
                               {QStringLiteral("PixelsPerInch"), QStringLiteral("96")}},
                              window);
        QCOMPARE(window.pos(), QPoint(0, 0));
    }
};

// The offscreen platform takes its screens from a file named when the application starts. The
// name is given relative to the current folder: the platform's options are split at ':', which a
// Windows drive letter has.
int main(int argc, char* argv[]) {
    QTemporaryDir dir(QStringLiteral("screens-XXXXXX"));
    const QString config =
        QDir::current().relativeFilePath(dir.filePath(QStringLiteral("screens.json")));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly) || file.write(kTwoScreens) != kTwoScreens.size())
        return 2;
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toUtf8());
    QApplication app(argc, argv);
    TestWindowPosition test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowposition.moc"
