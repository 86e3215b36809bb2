/*
 * Checks how ServiceSettings reads the [Services] group of an ini file: when values fall back to
 * the built-in defaults, when keys replace them, how the file's encoding is read, where
 * loadDefault looks, and which base addresses checkedBase accepts or refuses, and with what
 * message. Each case writes its text through writeIni into the same lotw.ini in one temporary
 * folder, so a case never reads what an earlier one wrote. loadDefault is pointed at that folder
 * through a SeamGuard over SetProgramFolder.
 */
#include "SeamGuard.h"
#include "core/AppPaths.h"
#include "core/Error.h"
#include "services/ServiceSettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace qslsync;

class TestServiceSettings : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // Writes the bytes exactly as given, with no text encoding step, and truncates whatever an
    // earlier case left. If the open or the write fails, qFatal ends the whole run, because every
    // comparison after that would read the wrong file.
    QString writeIni(const QByteArray& text) {
        const QString path = dir.filePath(QStringLiteral("lotw.ini"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) < 0)
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private Q_SLOTS:
    void missingKeysTakeTheDefaults() {
        // A default-constructed ServiceSettings is the baseline for the other cases: the three
        // service bases, an empty CA list and a non-empty Club Log key.
        const ServiceSettings defaults;
        QCOMPARE(defaults.lotw, QStringLiteral("https://lotw.arrl.org"));
        QCOMPARE(defaults.eqsl, QStringLiteral("https://www.eqsl.cc"));
        QCOMPARE(defaults.clubLog, QStringLiteral("https://clublog.org"));
        QVERIFY(defaults.caCertificates.isEmpty());
        QVERIFY(!defaults.clubLogApiKey.isEmpty());

        // Three files must give the defaults: an empty file, one with no [Services] group, and one
        // whose keys are present but empty. The eQSL value of two blanks shows that a value made
        // only of whitespace also counts as unset.
        for (const QByteArray& text :
             {QByteArray(), QByteArray("[Window]\nLeft=3\n"),
              QByteArray("[Services]\nLoTW=\neQSL=  \nClubLog=\nClubLogApiKey=\n")}) {
            const ServiceSettings loaded = ServiceSettings::load(writeIni(text));
            QCOMPARE(loaded.lotw, defaults.lotw);
            QCOMPARE(loaded.eqsl, defaults.eqsl);
            QCOMPARE(loaded.clubLog, defaults.clubLog);
            QCOMPARE(loaded.clubLogApiKey, defaults.clubLogApiKey);
            QCOMPARE(loaded.caCertificates, QString());
        }
        // A path that does not exist also loads the defaults, and no exception escapes, since
        // nothing here catches one.
        const ServiceSettings absent =
            ServiceSettings::load(dir.filePath(QStringLiteral("nothing.ini")));
        QCOMPARE(absent.lotw, defaults.lotw);
        // A file that cannot be read was told of when the window read its state.
        QCOMPARE(ServiceSettings::load(dir.path()).lotw, defaults.lotw);
    }

    void keysOverrideTheDefaults() {
        // A [Window] group placed before [Services] must not disturb it, and each service key then
        // replaces its default.
        const ServiceSettings loaded = ServiceSettings::load(
            writeIni("[Window]\nLeft=3\n[Services]\nLoTW=https://127.0.0.1:4431\n"
                     "eQSL=\"https://eqsl.example:8443\"\nClubLog=http://localhost:8080\n"
                     "ClubLogApiKey=made-up-key\nCACertificates=/etc/extra/ca, proxy.pem\n"));
        QCOMPARE(loaded.lotw, QStringLiteral("https://127.0.0.1:4431"));
        QCOMPARE(loaded.eqsl, QStringLiteral("https://eqsl.example:8443"));
        QCOMPARE(loaded.clubLog, QStringLiteral("http://localhost:8080"));
        QCOMPARE(loaded.clubLogApiKey, QStringLiteral("made-up-key"));
        // Quotes around a value are not part of it; a comma is.
        QVERIFY(loaded.caCertificates.startsWith(QStringLiteral("/etc/extra/ca,")));
        // Only the two ends are checked, so any handling of the blank after the comma passes.
        QVERIFY(loaded.caCertificates.endsWith(QStringLiteral("proxy.pem")));
    }

    // lotw.ini as Windows programs and editors write it: in the ANSI code page, or UTF-8 behind a
    // byte-order mark; values taken exactly as written, backslashes and all.
    void fileEncodings_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("caCertificates");
        // The ANSI row uses CRLF line ends and a byte outside ASCII. Its expected value keeps both
        // backslashes exactly as written.
        QTest::newRow("ANSI") << QByteArray("[Services]\r\nCACertificates=C:\\Zertifikate\\"
                                            "Z\xfcrich.pem\r\n")
                              << "C:\\Zertifikate\\Z\u00fcrich.pem";
        QTest::newRow("UTF-8") << QByteArray("[Services]\nCACertificates=/etc/Z\xc3\xbcrich.pem\n")
                               << "/etc/Z\u00fcrich.pem";
        // The byte-order mark must not become part of the first group name, or [Services] would
        // not be found and the default empty value would come back.
        QTest::newRow("UTF-8 with byte-order mark")
            << QByteArray("\xef\xbb\xbf[Services]\nCACertificates=/etc/ca.pem\n") << "/etc/ca.pem";
    }
    void fileEncodings() {
        QFETCH(QByteArray, file);
        QFETCH(QString, caCertificates);
        QCOMPARE(ServiceSettings::load(writeIni(file)).caCertificates, caCertificates);
    }

    void loadDefaultReadsTheProgramFolder() {
        // Writes the file first, then points the program folder at the temporary folder, with a
        // trailing slash, so that loadDefault finds lotw.ini there.
        writeIni("[Services]\nLoTW=https://127.0.0.1:1\n");
        const SeamGuard programFolder(SetProgramFolder, dir.path() + QStringLiteral("/"));
        const ServiceSettings loaded = ServiceSettings::loadDefault();
        QCOMPARE(loaded.lotw, QStringLiteral("https://127.0.0.1:1"));
    }

    // Each row pairs an address with a piece of the expected error text, which is empty when
    // checkedBase must accept it. Plain http passes only for loopback hosts (localhost, any
    // 127.x.y.z and [::1]); host names that merely begin like them are refused.
    void checkedBase_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("problem"); // empty: accepted
        QTest::newRow("https host") << "https://lotw.arrl.org"
                                    << "";
        QTest::newRow("https host and port") << "https://127.0.0.1:8443"
                                             << "";
        QTest::newRow("http loopback v4") << "http://127.0.0.1:8080"
                                          << "";
        QTest::newRow("http loopback 127/8") << "http://127.1.2.3"
                                             << "";
        QTest::newRow("http localhost") << "http://localhost:80"
                                        << "";
        QTest::newRow("http loopback v6") << "http://[::1]:8080"
                                          << "";
        QTest::newRow("http elsewhere") << "http://lotw.arrl.org"
                                        << "must use https";
        QTest::newRow("http look-alike host") << "http://localhost.example.org"
                                              << "must use https";
        QTest::newRow("http 127 look-alike") << "http://127.0.0.1.example.org"
                                             << "must use https";
        QTest::newRow("other scheme") << "ftp://lotw.arrl.org"
                                      << "must use https";
        QTest::newRow("no scheme") << "lotw.arrl.org"
                                   << "is not a valid address";
        QTest::newRow("empty") << ""
                               << "is not a valid address";
        // 99999 is above the largest port number, 65535, so the address is refused as invalid
        // rather than for its scheme.
        QTest::newRow("bad port") << "https://lotw.arrl.org:99999"
                                  << "is not a valid address";
        // Even a lone trailing slash counts as a path, so a base must be a scheme, a host and an
        // optional port, with nothing else.
        QTest::newRow("trailing slash") << "https://lotw.arrl.org/"
                                        << "only a scheme";
        QTest::newRow("path") << "https://lotw.arrl.org/lotwuser"
                              << "only a scheme";
        QTest::newRow("user info") << "https://me:pw@lotw.arrl.org"
                                   << "only a scheme";
        QTest::newRow("query") << "https://lotw.arrl.org?x=1"
                               << "only a scheme";
    }

    void checkedBase() {
        QFETCH(QString, address);
        QFETCH(QString, problem);
        try {
            const QUrl url = ServiceSettings::checkedBase(address, QStringLiteral("LoTW"));
            QVERIFY2(problem.isEmpty(), "accepted an address it must refuse");
            // An accepted address must come back from toString exactly as typed, so checkedBase
            // may not add a slash or otherwise rewrite it.
            QCOMPARE(url.toString(), address);
        } catch (const Error& error) {
            // A refused address must throw an Error whose message contains the expected problem,
            // the service label passed in and the [Services] group name, so the user can tell
            // which ini line to change.
            QVERIFY2(!problem.isEmpty(), qPrintable(error.message()));
            QVERIFY2(error.message().contains(problem), qPrintable(error.message()));
            QVERIFY(error.message().contains(QStringLiteral("LoTW")));
            QVERIFY(error.message().contains(QStringLiteral("[Services]")));
        }
    }
};

QTEST_GUILESS_MAIN(TestServiceSettings)
#include "tst_servicesettings.moc"
