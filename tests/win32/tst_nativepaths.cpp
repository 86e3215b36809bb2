// Paths leave the program in Windows' own form: handed to TrustedQSL, and named in the body of
// a LoTW upload. Inside, the program builds them with Qt's "/".

#include "services/Multipart.h"
#include "services/TrustedQsl.h"

#include <QTest>

using namespace qslsync;

class TestNativePaths : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void trustedQslGetsABackslashPath() {
        const QString adif = QStringLiteral("C:/Users/Ham Radio/AppData/Roaming/qslsync/lotw.adi");
        QCOMPARE(TrustedQslArguments(QStringLiteral("Home QTH"), adif),
                 QStringList(
                     {QStringLiteral("-d"), QStringLiteral("-l"), QStringLiteral("Home QTH"),
                      QStringLiteral("C:\\Users\\Ham Radio\\AppData\\Roaming\\qslsync\\lotw.adi"),
                      QStringLiteral("-x")}));
    }

    void theUploadBodyNamesTheSignedFileWithBackslashes() {
        const QString signedFile =
            SignedFilePath(QStringLiteral("C:/Users/Ham Radio/AppData/Roaming/qslsync/lotw.adi"));
        const QByteArray body = LotwUploadBody(QStringLiteral("B"), signedFile, "signed");
        QVERIFY2(body.contains(
                     "filename=\"C:\\Users\\Ham Radio\\AppData\\Roaming\\qslsync\\lotw.tq8\"\r\n"),
                 body.constData());
    }
};

QTEST_GUILESS_MAIN(TestNativePaths)
#include "tst_nativepaths.moc"
