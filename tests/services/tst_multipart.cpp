/*
 * Checks, byte for byte, the multipart bodies built for the LoTW upload and for the form upload,
 * and checks the boundaries the program makes. Each body test takes rows from its _data slot and
 * compares the whole result against a fixed boundary, so any change in header case, order, quoting
 * or CR LF shows. The boundary tests check the form of MakeBoundary's text. They also check that
 * 200 calls in one process give 200 different values, and that two separate runs of a helper
 * program start with different values.
 */
#include "TestProfile.h"
#include "services/Multipart.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace qslsync;

namespace {

// A fixed boundary is passed to both builders so the expected bodies can spell it out; it also has
// the form checkValidBoundary accepts.
const QString boundary = QStringLiteral("0A1B2C3D_Synapse_boundary");
// Off Windows the system code page is UTF-8: "é" is C3 A9, and what it cannot show, a lone
// UTF-16 surrogate, becomes its substitute U+FFFD (EF BF BD).
const QString eAcute = QStringLiteral("\u00e9");
// A lone high surrogate is not a character by itself, so the text conversion has to put a
// substitute in its place.
const QString unshowable = QString(QChar(0xD800));

// Accepts exactly eight capital hexadecimal digits followed by the fixed suffix, 25 characters in
// all, whose number is below 0x7FFFFFFF. For example 0A1B2C3D passes, while 80000000, 7FFFFFFF and
// any small letters fail. The && runs toUInt, which sets ok, before ok is read.
bool checkValidBoundary(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^[0-9A-F]{8}_Synapse_boundary$"));
    bool ok = false;
    return text.size() == 25 && form.match(text).hasMatch() &&
           text.left(8).toUInt(&ok, 16) < 0x7FFFFFFFu && ok;
}

} // namespace

class TestMultipart : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row holds a path, the file bytes and the exact body LotwUploadBody must return. The
    // full path goes into filename as given, the disposition header is in small letters, and the
    // bytes are followed by CR LF and the closing boundary.
    void lotwBody_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("fileBytes");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("signed file")
            << QStringLiteral("/home/op/LoTW Logs/log.tq8") << QByteArray("\x1f\x8b\x08\x00tq8", 7)
            << QByteArray("--0A1B2C3D_Synapse_boundary\r\n"
                          "content-disposition: form-data; name=\"upfile\"; "
                          "filename=\"/home/op/LoTW Logs/log.tq8\"\r\n"
                          "Content-Type: Application/octet-string\r\n"
                          "\r\n") +
                   QByteArray("\x1f\x8b\x08\x00tq8", 7) +
                   QByteArray("\r\n--0A1B2C3D_Synapse_boundary--\r\n");
        // An empty file still yields the blank line that ends the headers and the CR LF before the
        // closing boundary.
        QTest::newRow("0-byte file")
            << QStringLiteral("C:\\Logs\\e.tq8") << QByteArray()
            << QByteArray("--0A1B2C3D_Synapse_boundary\r\n"
                          "content-disposition: form-data; "
                          "name=\"upfile\"; filename=\"C:\\Logs\\e.tq8\"\r\n"
                          "Content-Type: Application/octet-string\r\n"
                          "\r\n"
                          "\r\n"
                          "--0A1B2C3D_Synapse_boundary--\r\n");
        // The file's own trailing CR LF is kept and a second one is added, so nothing is trimmed
        // from the bytes.
        QTest::newRow("file ending in CR LF")
            << QStringLiteral("/l.tq8") << QByteArray("x\r\n")
            << QByteArray("--0A1B2C3D_Synapse_boundary\r\n"
                          "content-disposition: form-data; name=\"upfile\"; filename=\"/l.tq8\"\r\n"
                          "Content-Type: Application/octet-string\r\n"
                          "\r\n"
                          "x\r\n\r\n"
                          "--0A1B2C3D_Synapse_boundary--\r\n");
        // The path goes in unescaped; its text is converted, the file's bytes are not.
        QTest::newRow("quote and characters the code page lacks")
            << QStringLiteral("/a\"b") + unshowable + eAcute + QStringLiteral(".tq8")
            << QByteArray("\xe9\xff")
            << QByteArray("--0A1B2C3D_Synapse_boundary\r\n"
                          "content-disposition: form-data; name=\"upfile\"; "
                          "filename=\"/a\"b\xef\xbf\xbd\xc3\xa9.tq8\"\r\n"
                          "Content-Type: Application/octet-string\r\n"
                          "\r\n"
                          "\xe9\xff\r\n"
                          "--0A1B2C3D_Synapse_boundary--\r\n");
    }

    // QFETCH reads the current row's columns, and the comparison fails at the first byte that
    // differs.
    void lotwBody() {
        QFETCH(QString, path);
        QFETCH(QByteArray, fileBytes);
        QFETCH(QByteArray, expected);
        QCOMPARE(LotwUploadBody(boundary, path, fileBytes), expected);
    }

    // Fields come as name=value text; the first row shows the split is at the first '=', so
    // password=a=b= gives the value a=b=.
    void formBody_data() {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("fileBytes");
        QTest::addColumn<QByteArray>("expected");

        // The Club Log form: four text parts in this order, then the file part, five in all.
        QTest::newRow("Club Log fields, value holding =")
            << QStringList{"email=op@example.org", "password=a=b=", "callsign=N0CALL", "api=KEY1"}
            << QStringLiteral("/home/op/LoTW Logs/upload.adi")
            << QByteArray("<EOH>\r\n<CALL:5>K1ABC<EOR>\r\n")
            << QByteArray("--0A1B2C3D_Synapse_boundary\r\n"
                          "Content-Disposition: form-data; name=\"email\"\r\n"
                          "Content-Type: text/plain\r\n\r\n"
                          "op@example.org\r\n"
                          "--0A1B2C3D_Synapse_boundary\r\n"
                          "Content-Disposition: form-data; name=\"password\"\r\n"
                          "Content-Type: text/plain\r\n\r\n"
                          "a=b=\r\n"
                          "--0A1B2C3D_Synapse_boundary\r\n"
                          "Content-Disposition: form-data; name=\"callsign\"\r\n"
                          "Content-Type: text/plain\r\n\r\n"
                          "N0CALL\r\n"
                          "--0A1B2C3D_Synapse_boundary\r\n"
                          "Content-Disposition: form-data; name=\"api\"\r\n"
                          "Content-Type: text/plain\r\n\r\n"
                          "KEY1\r\n"
                          "--0A1B2C3D_Synapse_boundary\r\n"
                          "Content-Disposition: form-data; name=file; filename=\"upload.adi\"\r\n"
                          "Content-Type: application/octet-stream\r\n\r\n"
                          "<EOH>\r\n<CALL:5>K1ABC<EOR>\r\n\r\n"
                          "--0A1B2C3D_Synapse_boundary--\r\n");
        // An empty value gives an empty line in its part, and a quote inside a name is doubled
        // within the quoted name. An empty file leaves only the separating CR LF.
        QTest::newRow("empty value, quoted name, 0-byte file")
            << QStringList{"note=", "my\"field=v"} << QStringLiteral("empty.adi") << QByteArray()
            << QByteArray("--0A1B2C3D_Synapse_boundary\r\n"
                          "Content-Disposition: form-data; name=\"note\"\r\n"
                          "Content-Type: text/plain\r\n\r\n"
                          "\r\n"
                          "--0A1B2C3D_Synapse_boundary\r\n"
                          "Content-Disposition: form-data; name=\"my\"\"field\"\r\n"
                          "Content-Type: text/plain\r\n\r\n"
                          "v\r\n"
                          "--0A1B2C3D_Synapse_boundary\r\n"
                          "Content-Disposition: form-data; name=file; filename=\"empty.adi\"\r\n"
                          "Content-Type: application/octet-stream\r\n\r\n"
                          "\r\n"
                          "--0A1B2C3D_Synapse_boundary--\r\n");
        // Only the last path component becomes the filename, with its quotes doubled. Field text
        // is converted like the LoTW path, while the file's 0xE9 byte passes through unchanged.
        QTest::newRow("characters the code page lacks, quoted file name")
            << QStringList{QStringLiteral("op=Jos") + eAcute + unshowable + QStringLiteral("!")}
            << QStringLiteral("/tmp/l") + eAcute + QStringLiteral("g \"1\".adi")
            << QByteArray("\xe9\r\n")
            << QByteArray("--0A1B2C3D_Synapse_boundary\r\n"
                          "Content-Disposition: form-data; name=\"op\"\r\n"
                          "Content-Type: text/plain\r\n\r\n"
                          "Jos\xc3\xa9\xef\xbf\xbd!\r\n"
                          "--0A1B2C3D_Synapse_boundary\r\n"
                          "Content-Disposition: form-data; name=file; "
                          "filename=\"l\xc3\xa9g \"\"1\"\".adi\"\r\n"
                          "Content-Type: application/octet-stream\r\n\r\n"
                          "\xe9\r\n\r\n"
                          "--0A1B2C3D_Synapse_boundary--\r\n");
    }

    void formBody() {
        QFETCH(QStringList, fields);
        QFETCH(QString, path);
        QFETCH(QByteArray, fileBytes);
        QFETCH(QByteArray, expected);
        QCOMPARE(FormUploadBody(boundary, fields, path, fileBytes), expected);
    }

    // MakeBoundary is called 200 times and each value must have the checked form; a set of 200
    // entries means no value repeated within one process.
    void boundariesAreWellFormedAndFresh() {
        QSet<QString> seen;
        for (int i = 0; i < 200; ++i) {
            const QString made = MakeBoundary();
            QVERIFY2(checkValidBoundary(made), qPrintable(made));
            seen.insert(made);
        }
        QCOMPARE(seen.size(), 200);
    }

    // Runs the helper program twice and compares the first boundary each prints; equal values
    // would mean every process starts its sequence the same way.
    void boundariesDifferBetweenRuns() {
        QStringList firsts;
        for (int run = 0; run < 2; ++run) {
            QProcess process;
            process.start(BinaryFolder() + QStringLiteral("/qslsync-print-boundary"), {});
            // Waits up to 20000 ms, so a run that hangs or fails to start fails here instead of
            // comparing empty output.
            QVERIFY(process.waitForFinished(20000));
            QCOMPARE(process.exitCode(), 0);
            // Output is read as Latin-1 and trimmed, which drops the trailing newline before the
            // form check.
            firsts.append(QString::fromLatin1(process.readAllStandardOutput()).trimmed());
            QVERIFY2(checkValidBoundary(firsts.last()), qPrintable(firsts.last()));
        }
        QVERIFY(firsts[0] != firsts[1]);
    }
};

// Builds main with a non-GUI application object; the moc include below supplies the Q_OBJECT code
// for a class defined in a .cpp file.
QTEST_GUILESS_MAIN(TestMultipart)
#include "tst_multipart.moc"
