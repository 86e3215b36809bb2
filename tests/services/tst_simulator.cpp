// The service simulator answers as the real services do; the workflow tests rely on it.
#include "Simulator.h"
#include "TestProfile.h"
#include "adif/TagRecords.h"
#include "services/HttpClient.h"
#include "services/Multipart.h"
#include "services/ServiceSettings.h"
#include "services/TrustedQsl.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTimeZone>
#include <memory>

using namespace qslsync;

namespace {

// Builds one LoTW confirmation for the simulator's setup, with a fixed band, mode and time. The
// QSO date and the APP_LoTW_RXQSL time vary, and the report filters test on them. The STATE value
// keeps a trailing remark, which lotwReportRecordLayout expects back unchanged.
QJsonObject confirmation(const char* call, const char* date, const char* rxQsl) {
    return QJsonObject{{"CALL", call},           {"BAND", "20M"},
                       {"MODE", "CW"},           {"QSO_DATE", date},
                       {"TIME_ON", "120000"},    {"APP_LoTW_RXQSL", rxQsl},
                       {"GRIDSQUARE", "FN42AB"}, {"STATE", "MA // Massachusetts"}};
}

// One eQSL inbox card. EQSL_QSLRDATE is the received date that RcvdSince filters on. GRIDSQUARE
// keeps its lower-case letters, which the downloaded file must reproduce.
QJsonObject inboxCard(const char* call, const char* date, const char* received) {
    return QJsonObject{{"CALL", call},       {"QSO_DATE", date},       {"TIME_ON", "1815"},
                       {"BAND", "20M"},      {"MODE", "FT8"},          {"RST_SENT", "-10"},
                       {"QSL_SENT", "Y"},    {"QSL_SENT_VIA", "E"},    {"QSLMSG", "TNX QSO 73"},
                       {"APP_EQSL_AG", "Y"}, {"GRIDSQUARE", "FN42ab"}, {"EQSL_QSLRDATE", received}};
}

// The simulator's full starting setup: credentials for each service plus the records it serves.
// The confirmations are given old, new, middle, so the report test shows that the simulator sorts
// them newest first (K1ABC, K1MID, K1OLD). The inbox has one card received in 2026 and one in 2025
// for the date filters.
QJsonObject config() {
    return QJsonObject{
        {"lotw",
         QJsonObject{{"login", "n0call"},
                     {"password", "lotw-pw"},
                     {"confirmations",
                      QJsonArray{confirmation("K1OLD", "20250105", "2025-01-10 08:00:00"),
                                 confirmation("K1ABC", "20260301", "2026-03-01 18:40:11"),
                                 confirmation("K1MID", "20250601", "2025-06-02 09:30:00")}}}},
        {"eqsl", QJsonObject{{"username", "N0CALL"},
                             {"password", "eqsl-pw"},
                             {"inbox", QJsonArray{inboxCard("K1ABC", "20260301", "20260301"),
                                                  inboxCard("K1OLD", "20250105", "20250110")}}}},
        {"clublog", QJsonObject{{"email", "op@example.org"},
                                {"password", "cl-pw"},
                                {"callsign", "N0CALL"},
                                {"apiKey", "test-key"}}}};
}

// The report query the upload checks use: every QSO, confirmed or not (qso_qsl=no). Callers append
// qso_qsorxsince to it.
const QString checkQuery =
    QStringLiteral("/lotwuser/lotwreport.adi?login=n0call&password=lotw-pw&qso_query=1&qso_qsl=no");
// The upload path with the credentials in the query. uploadToLotw and most lostUploads rows post
// here.
const QString lotwUploadPath = QStringLiteral("/lotwuser/upload?login=n0call&password=lotw-pw");

// Formats in UTC the way LoTW's report times are written, e.g. 2026-03-01 18:40:11. Strings in
// this fixed-width form sort in time order, so the tests compare times as text.
QString lotwTime(const QDateTime& time) {
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString nowAtLotw() {
    return lotwTime(QDateTime::currentDateTimeUtc());
}

// fromString yields local time, so the zone is then set to UTC while the clock fields are kept.
// That makes the result match what lotwTime wrote.
QDateTime fromLotwTime(const QString& text) {
    QDateTime time = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    time.setTimeZone(QTimeZone::utc());
    return time;
}

// A query value as sent: the blank between date and time encoded.
QString encoded(const QString& value) {
    // e.g. 2026-03-01 18:40:11 becomes 2026-03-01%2018%3A40%3A11; the colons are encoded as well
    // as the blank.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// Writes one field as <NAME:length>value, where length is value.size(); e.g. CALL with W1AW gives
// <CALL:4>W1AW.
QByteArray adifField(const char* name, const QString& value) {
    return QStringLiteral("<%1:%2>%3")
        .arg(QLatin1String(name))
        .arg(value.size())
        .arg(value)
        .toUtf8();
}

// An exported file of QSOs written "CALL BAND MODE[/SUBMODE] yyyyMMdd hhmm".
QByteArray exportedAdif(const QStringList& qsos) {
    QByteArray adif = "Exported for signing\n<EOH>\n";
    for (const QString& qso : qsos) {
        // Splits on single blanks, so each entry needs exactly five fields in this order. For
        // example, G4ABC 40M SSB/USB 20261201 1900 gives MODE SSB and SUBMODE USB.
        const QStringList fields = qso.split(QLatin1Char(' '));
        const QStringList mode = fields[2].split(QLatin1Char('/'));
        adif += adifField("CALL", fields[0]) + adifField("BAND", fields[1]) +
                adifField("MODE", mode[0]);
        if (mode.size() > 1)
            adif += adifField("SUBMODE", mode[1]);
        adif += adifField("QSO_DATE", fields[3]) + adifField("TIME_ON", fields[4]) + "<EOR>\n";
    }
    return adif;
}

// True only when the file opened and every byte was written.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The signed file TrustedQSL's stand-in makes of those QSOs for the station location "Home";
// empty, with its words in `why`, when it made none.
QByteArray signedFile(const QStringList& qsos, QString* why) {
    // Writes station data with one location named Home, and the exported ADIF, into a temporary
    // folder. It then runs the built faketqsl with TQSLDIR set to that folder, so the program
    // reads that station data. The signed file is read into memory before the function returns and
    // the folder goes away.
    QTemporaryDir dir;
    const QString adif = dir.filePath(QStringLiteral("upload.adi"));
    if (!writeFile(dir.filePath(QStringLiteral("station_data")),
                   "<StationDataFile>\n  <StationData name=\"Home\">\n    <CALL>N0CALL</CALL>\n"
                   "  </StationData>\n</StationDataFile>\n") ||
        !writeFile(adif, exportedAdif(qsos))) {
        *why = QStringLiteral("cannot write into ") + dir.path();
        return {};
    }
    QProcess tqsl;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TQSLDIR"), dir.path());
    tqsl.setProcessEnvironment(environment);
    tqsl.start(BuiltProgram(QStringLiteral("faketqsl")),
               TrustedQslArguments(QStringLiteral("Home"), adif));
    // Waits at most 30 seconds. Success is judged only by whether a signed file exists at
    // SignedFilePath, so a timeout or crash shows up as a missing file, with the process error and
    // its standard error put into why.
    tqsl.waitForFinished(30000);
    QFile signedFile(SignedFilePath(adif));
    if (!signedFile.open(QIODevice::ReadOnly)) {
        *why = tqsl.errorString() + QLatin1Char(' ') +
               QString::fromLocal8Bit(tqsl.readAllStandardError());
        return {};
    }
    return signedFile.readAll();
}

// The CALL values of the records LoTW received by now, in upload order.
QStringList receivedCalls(const QJsonArray& received) {
    QStringList found;
    for (const QJsonValue& qso : received)
        found.append(qso[QStringLiteral("CALL")].toString());
    return found;
}

// The CALL values of a LoTW report, in order.
QStringList calls(const QByteArray& report) {
    QStringList found;
    // Static so the pattern is built once. \S+ stops at the newline after the value, e.g.
    // <CALL:5>K1ABC followed by a newline gives K1ABC. Only upper-case CALL tags match.
    static const QRegularExpression call(QStringLiteral("<CALL:\\d+>(\\S+)"));
    for (auto it = call.globalMatch(QString::fromUtf8(report)); it.hasNext();)
        found.append(it.next().captured(1));
    return found;
}

} // namespace

// One Simulator serves the whole run, started in initTestCase. Before each case, init restores its
// LoTW records, empties its fault rules and forgets earlier uploads, so a case may change that
// setup freely.
class TestSimulator : public QObject {
    Q_OBJECT

    std::unique_ptr<Simulator> simulator;

    // Builds a fresh HttpClient that trusts the simulator's CA file. It returns the body only when
    // the answer arrived with the expected status. Otherwise it returns a short text saying what
    // went wrong, so the caller's comparison fails and shows that text.
    QByteArray get(const QString& pathAndQuery, int expectedStatus = 200) {
        ServiceSettings settings;
        settings.caCertificates = simulator->caFile();
        const HttpAnswer answer = HttpClient(settings).get(simulator->url(pathAndQuery));
        if (!answer.arrived)
            return "no answer: " + answer.failure.toUtf8();
        if (answer.status != expectedStatus)
            return "status " + QByteArray::number(answer.status);
        return answer.body;
    }

    // Posts a multipart body; returns the status and the answer.
    QPair<int, QByteArray>
    post(const QString& pathAndQuery, const QStringList& fields, bool lotwLayout,
         const QByteArray& signedFile = QByteArrayLiteral("\x1f\x8b signed")) {
        // lotwLayout chooses the body. It is either LoTW's single file part carrying signedFile,
        // or a form with the given name=value fields plus a minimal ADIF file. A connection that
        // got no answer is reported as status -1 with the failure text.
        ServiceSettings settings;
        settings.caCertificates = simulator->caFile();
        const QString boundary = MakeBoundary();
        const QByteArray body = lotwLayout
                                    ? LotwUploadBody(boundary, "/logs/x.tq8", signedFile)
                                    : FormUploadBody(boundary, fields, "/logs/x.adi", "<EOH>\r\n");
        const HttpAnswer answer = HttpClient(settings).post(simulator->url(pathAndQuery), body,
                                                            MultipartContentType(boundary));
        if (!answer.arrived)
            return {-1, answer.failure.toUtf8()};
        return {answer.status, answer.body};
    }

    // Uploads the signed file of these QSOs as the program does; true when LoTW accepted it.
    bool uploadToLotw(const QStringList& qsos) {
        QString why;
        const QByteArray file = signedFile(qsos, &why);
        if (file.isEmpty()) {
            qWarning("faketqsl made no signed file: %s", qPrintable(why));
            return false;
        }
        // Acceptance is read from the verdict marker comment in the answer page, the same marker
        // lotwUpload checks.
        return post(lotwUploadPath, {}, true, file).second.contains("<!-- .UPL. accepted -->");
    }

private Q_SLOTS:
    void initTestCase() {
        // The simulator is started once with config(). If it failed to start, the run stops here
        // with its error text.
        simulator = std::make_unique<Simulator>(config());
        QVERIFY2(simulator->isRunning(), qPrintable(simulator->errorText()));
    }

    void init() {
        // Resets the LoTW records to config() and empties the fault list. clearLotwReceived then
        // drops QSOs uploaded by earlier cases.
        QVERIFY(simulator->configure({{"lotw", config()["lotw"]}, {"faults", QJsonArray()}}));
        simulator->clearLotwReceived();
    }

    void lotwReportFilters_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        // The login is in capitals here and still succeeds, so the simulator matches logins
        // without regard to case. lotwWrongLogin shows that the password is case-sensitive.
        const QString login = QStringLiteral("login=N0CALL&password=lotw-pw&qso_query=1");
        QTest::newRow("all, newest first") << login << QStringList{"K1ABC", "K1MID", "K1OLD"};
        // A date alone keeps records whose QSL time is on or after that day, so K1MID at
        // 2025-06-02 09:30:00 is kept and K1OLD is not.
        QTest::newRow("qslsince date")
            << login + "&qso_qslsince=2025-06-02" << QStringList{"K1ABC", "K1MID"};
        // One second after K1MID's QSL time leaves only K1ABC; %20 is the encoded blank.
        QTest::newRow("qslsince time after a record")
            << login + "&qso_qslsince=2025-06-02%2009:30:01" << QStringList{"K1ABC"};
        // Both ends of the QSO date range are included: K1OLD on 20250105 and K1MID on 20250601
        // are listed, while K1ABC in 2026 is not.
        QTest::newRow("QSO date range")
            << login + "&qso_startdate=2025-01-05&qso_enddate=2025-06-01"
            << QStringList{"K1MID", "K1OLD"};
        // Without qso_query=1 the report is still well formed, with its header and end marker, but
        // lists no records.
        QTest::newRow("without qso_query")
            << QStringLiteral("login=n0call&password=lotw-pw") << QStringList{};
    }

    void lotwReportFilters() {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        const QByteArray report = get(QStringLiteral("/lotwuser/lotwreport.adi?") + query);
        QVERIFY2(report.startsWith("ARRL Logbook of the World Status Report\n"),
                 report.constData());
        QVERIFY(report.contains("\n<eoh>\n"));
        QVERIFY(report.endsWith("<APP_LoTW_EOF>\n"));
        QCOMPARE(calls(report), expected);
        QVERIFY(report.contains(
            QStringLiteral("<APP_LoTW_NUMREC:1>%1\n").arg(expected.size()).toUtf8()));
        // APP_LoTW_LASTQSL carries the newest QSL time among the listed records. The first record
        // is the newest, so the check picks K1ABC's time when it leads and K1MID's otherwise. 19
        // is the length of that time text.
        if (!expected.isEmpty())
            QVERIFY(
                report.contains("<APP_LoTW_LASTQSL:19>" +
                                QByteArray(expected.first() == "K1ABC" ? "2026-03-01 18:40:11"
                                                                       : "2025-06-02 09:30:00") +
                                "\n"));
    }

    // With qso_qsldetail=yes each record comes in a fixed field order, and the service's trailing
    // remarks are kept. APP_LoTW_QSO_TIMESTAMP is built from QSO_DATE 20260301 and TIME_ON 120000
    // as 2026-03-01T12:00:00Z, and QSLRDATE is the date part of the RXQSL time. Without the detail
    // flag, GRIDSQUARE and STATE are left out.
    void lotwReportRecordLayout() {
        const QByteArray report =
            get("/lotwuser/lotwreport.adi?login=n0call&password=lotw-pw&qso_query=1&"
                "qso_qslsince=2026-03-01&qso_qsldetail=yes");
        QVERIFY2(report.contains("<CALL:5>K1ABC\n<BAND:3>20M\n<MODE:2>CW\n<QSO_DATE:8>20260301\n"
                                 "<TIME_ON:6>120000\n"
                                 "<APP_LoTW_QSO_TIMESTAMP:20>2026-03-01T12:00:00Z // QSO Date & "
                                 "Time; ISO-8601\n<QSL_RCVD:1>Y\n<QSLRDATE:8>20260301\n"
                                 "<APP_LoTW_RXQSL:19>2026-03-01 18:40:11 // QSL record "
                                 "matched/modified at LoTW\n<GRIDSQUARE:6>FN42AB\n"
                                 "<STATE:2>MA // Massachusetts\n<eor>\n\n<APP_LoTW_EOF>\n"),
                 report.constData());
        const QByteArray plain = get("/lotwuser/lotwreport.adi?login=n0call&password=lotw-pw&"
                                     "qso_query=1&qso_qslsince=2026-03-01");
        QVERIFY(!plain.contains("GRIDSQUARE"));
        QVERIFY(!plain.contains("<STATE"));
    }

    // The four queries use, in turn, a password that differs only in case, another login, no
    // credentials, and a wrong password with the upload-check parameters. Each must give the error
    // page and no ADIF header.
    void lotwWrongLogin() {
        for (const char* query :
             {"login=n0call&password=LOTW-PW&qso_query=1",
              "login=other&password=lotw-pw&qso_query=1", "qso_query=1",
              "login=n0call&password=x&qso_query=1&qso_qsl=no&qso_qsorxsince=2026-01-01"}) {
            const QByteArray page = get(QStringLiteral("/lotwuser/lotwreport.adi?") + query);
            QVERIFY2(page.contains("<I>Username/password incorrect</I>"), query);
            QVERIFY(!page.contains("<eoh>"));
        }
    }

    // upload is the per-case LoTW upload setting. An empty object leaves the default verdict,
    // which accepts. The /lotw/upload path carries no credentials in its query and is accepted all
    // the same.
    void lotwUpload_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("upload");
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<QString>("message");
        const QJsonObject accept;
        QTest::newRow("accepted") << "/lotwuser/upload?login=n0call&password=lotw-pw" << accept
                                  << "accepted"
                                  << "File queued for processing";
        QTest::newRow("TrustedQSL's path") << "/lotw/upload" << accept << "accepted"
                                           << "File queued for processing";
        QTest::newRow("wrong login")
            << "/lotwuser/upload?login=n0call&password=x" << accept << "rejected"
            << "Username/password incorrect";
        // A configured verdict and message replace the default answer page.
        QTest::newRow("rejected on demand")
            << "/lotwuser/upload?login=n0call&password=lotw-pw"
            << QJsonObject{{"verdict", "rejected"}, {"message", "Duplicate file"}} << "rejected"
            << "Duplicate file";
    }

    void lotwUpload() {
        QFETCH(QString, path);
        QFETCH(QJsonObject, upload);
        QFETCH(QString, verdict);
        QFETCH(QString, message);
        QJsonObject lotw = config()["lotw"].toObject();
        lotw.insert("upload", upload);
        QVERIFY(simulator->configure({{"lotw", lotw}}));
        const auto [status, page] = post(path, {}, true);
        QCOMPARE(status, 200);
        QVERIFY(page.contains("Logbook File Upload"));
        QVERIFY2(page.contains(("<!-- .UPL. " + verdict + " -->").toUtf8()), page.constData());
        QVERIFY2(page.contains(("<!-- .UPLMESSAGE. " + message + " -->").toUtf8()),
                 page.constData());
        // The simulator records each request. The last one's first part must be upfile, carrying
        // the file name as sent and the signed bytes, stored base64-encoded in the JSON.
        const QJsonObject part = simulator->requests().last()["parts"][0].toObject();
        QCOMPARE(part["name"].toString(), QStringLiteral("upfile"));
        QCOMPARE(part["filename"].toString(), QStringLiteral("/logs/x.tq8"));
        QCOMPARE(QByteArray::fromBase64(part["data"].toString().toLatin1()),
                 QByteArray("\x1f\x8b signed"));
    }

    void uploadedQsosReported() {
        // A QSO LoTW held before, not confirmed yet, is listed beside those of the upload.
        QJsonObject lotw = config()["lotw"].toObject();
        QJsonArray held = lotw["confirmations"].toArray();
        // K1CFG has a receive time but QSL_RCVD N. It is therefore listed by the qso_qsl=no check
        // after the uploaded QSOs, yet it is absent from the confirmed report at the end.
        held.append(QJsonObject{{"CALL", "K1CFG"},
                                {"BAND", "40M"},
                                {"MODE", "CW"},
                                {"QSO_DATE", "20260105"},
                                {"TIME_ON", "100000"},
                                {"QSL_RCVD", "N"},
                                {"APP_LoTW_RXQSO", "2026-01-05 10:20:00"}});
        lotw["confirmations"] = held;
        QVERIFY(simulator->configure({{"lotw", lotw}}));
        // The simulator stamps uploads with its current time. Taking times before and after the
        // upload bounds that stamp, and the bounds are compared as text.
        const QString before = nowAtLotw();
        QVERIFY(uploadToLotw({"W1AW 20M FT8 20261201 1815", "G4ABC 40M SSB/USB 20261201 1900",
                              "K2XY 20M MFSK/FT4 20261202 0700", "DL1ABC 80M CW 20261202 2100",
                              "JA1ZZZ 20M SSTV 20261203 0030"}));
        const QString after = nowAtLotw();

        // Selects by receive time: the five uploaded QSOs come first, in upload order, then K1CFG.
        const QByteArray report = get(checkQuery + "&qso_qsorxsince=2026-01-01");
        QVERIFY2(report.startsWith("ARRL Logbook of the World Status Report\n"),
                 report.constData());
        QVERIFY(report.contains(
            "    QSL ONLY: NO\nQSO RX SINCE: 2026-01-01 00:00:00 (user supplied value)\n"));
        QVERIFY(report.endsWith("<eor>\n\n<APP_LoTW_EOF>\n"));
        QCOMPARE(calls(report),
                 (QStringList{"W1AW", "G4ABC", "K2XY", "DL1ABC", "JA1ZZZ", "K1CFG"}));
        const QList<TagRecord> records = ReadTagRecords(report);
        QCOMPARE(records.size(), 6);
        const QString received = records[0].value("APP_LOTW_RXQSO");
        QVERIFY2(before <= received && received <= after, qPrintable(received));
        QVERIFY(report.contains("<APP_LoTW_LASTQSORX:19>" + received.toUtf8() +
                                "\n\n<APP_LoTW_NUMREC:1>6\n\n<eoh>\n\n<CALL:4>W1AW\n"));
        // The mode as signed (a submode stays one), with LoTW's group of it.
        const QStringList modes{"FT8 DATA", "USB PHONE", "FT4 DATA", "CW CW", "SSTV IMAGE"};
        // e.g. K2XY was signed as MFSK/FT4 and is reported with MODE FT4 and group DATA; G4ABC's
        // SSB/USB becomes USB with group PHONE.
        for (qsizetype i = 0; i < modes.size(); ++i) {
            QCOMPARE(records[i].value("MODE") + ' ' + records[i].value("APP_LOTW_MODEGROUP"),
                     modes[i]);
            QCOMPARE(records[i].value("APP_LOTW_RXQSO"), received);
            QCOMPARE(records[i].value("QSL_RCVD"), QStringLiteral("N"));
        }
        // The export's TIME_ON 1815 comes back as 181500. The timestamp is built from the date and
        // that time: 20261201 and 181500 give 2026-12-01T18:15:00Z.
        QVERIFY2(report.contains("<eoh>\n\n<CALL:4>W1AW\n<BAND:3>20M\n<MODE:3>FT8\n"
                                 "<APP_LoTW_MODEGROUP:4>DATA\n<QSO_DATE:8>20261201\n"
                                 "<APP_LoTW_RXQSO:19>" +
                                 received.toUtf8() +
                                 " // QSO record inserted/modified at LoTW\n<TIME_ON:6>181500\n"
                                 "<APP_LoTW_QSO_TIMESTAMP:20>2026-12-01T18:15:00Z // QSO Date & "
                                 "Time; ISO-8601\n<QSL_RCVD:1>N\n<eor>\n\n<CALL:5>G4ABC\n"),
                 report.constData());

        // lotwReceived lists the QSOs the simulator took from signed files. With no processing
        // delay, each one's uploaded time equals its APP_LoTW_RXQSO.
        const QJsonArray listed = simulator->lotwReceived();
        QCOMPARE(receivedCalls(listed), (QStringList{"W1AW", "G4ABC", "K2XY", "DL1ABC", "JA1ZZZ"}));
        QCOMPARE(listed.at(2)["QSO_DATE"].toString(), QStringLiteral("20261202"));
        // K2XY's 0700 from the export is widened to 070000.
        QCOMPARE(listed.at(2)["TIME_ON"].toString(), QStringLiteral("070000"));
        QCOMPARE(listed.at(2)["APP_LoTW_RXQSO"].toString(), received);
        QCOMPARE(listed.at(2)["uploaded"].toString(), received);
        // Received is not confirmed.
        QCOMPARE(calls(get("/lotwuser/lotwreport.adi?login=n0call&password=lotw-pw&qso_query=1&"
                           "qso_qslsince=2026-01-01")),
                 QStringList{"K1ABC"});
    }

    // The receive filter keeps records received at or after the given time. The exact stamp lists
    // W1AW and one second later does not. A date alone reads as that day's start, so the receive
    // day lists it and the next day does not.
    void qsoRxSinceIsOnOrAfter() {
        QVERIFY(uploadToLotw({"W1AW 20M FT8 20261201 1815"}));
        const QString received = simulator->lotwReceived().at(0)["APP_LoTW_RXQSO"].toString();
        const QDateTime time = fromLotwTime(received);
        QVERIFY(time.isValid());
        const QList<QPair<QString, bool>> cases{{received, true},
                                                {lotwTime(time.addSecs(1)), false},
                                                {received.left(10), true},
                                                {lotwTime(time.addDays(1)).left(10), false}};
        for (const auto& [since, listed] : cases) {
            // The value holds a blank and colons, so it is percent-encoded before it goes into the
            // query.
            const QByteArray report = get(checkQuery + "&qso_qsorxsince=" + encoded(since));
            QVERIFY2(report.endsWith("<APP_LoTW_EOF>\n"), report.constData());
            QCOMPARE(calls(report), listed ? QStringList{"W1AW"} : QStringList());
        }
    }

    void processingDelay() {
        // An hour's delay sets each new QSO's APP_LoTW_RXQSO to its upload time plus 3600 seconds.
        // A report since just before the upload therefore lists nothing yet.
        QVERIFY(simulator->setLotwProcessingDelay(3600));
        const QString before = nowAtLotw();
        QVERIFY(uploadToLotw({"W1AW 20M FT8 20261201 1815"}));
        const QString report = checkQuery + "&qso_qsorxsince=" + encoded(before);
        QCOMPARE(calls(get(report)), QStringList());
        const QString uploaded = simulator->lotwReceived().at(0)["uploaded"].toString();
        QCOMPARE(simulator->lotwReceived().at(0)["APP_LoTW_RXQSO"].toString(),
                 lotwTime(fromLotwTime(uploaded).addSecs(3600)));

        // A shorter delay holds for the QSOs still waiting; one that has run out lets them in.
        QVERIFY(simulator->setLotwProcessingDelay(1800));
        QCOMPARE(simulator->lotwReceived().at(0)["APP_LoTW_RXQSO"].toString(),
                 lotwTime(fromLotwTime(uploaded).addSecs(1800)));
        QCOMPARE(calls(get(report)), QStringList());
        // With no delay left, the QSO's receive time falls between its upload and now, and the
        // report lists it.
        QVERIFY(simulator->setLotwProcessingDelay(0));
        const QString after = nowAtLotw();
        const QList<TagRecord> records = ReadTagRecords(get(report));
        QCOMPARE(records.size(), 1);
        const QString received = records[0].value("APP_LOTW_RXQSO");
        QVERIFY2(uploaded <= received && received <= after, qPrintable(received));
    }

    void lostUploads_data() {
        QTest::addColumn<QJsonArray>("faults");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("file"); // empty: the signed file of W1AW and K2XY
        QTest::addColumn<QStringList>("received");
        // Makes a rule apply to one request only, by setting times to 1.
        const auto once = [](QJsonObject rule) {
            rule.insert("times", 1);
            return QJsonArray{rule};
        };
        const QString upload = QStringLiteral("/lotwuser/upload");
        // dropCalls loses the listed calls, matched without regard to case (w1aw drops W1AW), and
        // * loses every call in the file.
        QTest::newRow("one call dropped")
            << once({{"path", upload}, {"dropCalls", QJsonArray{"w1aw"}}}) << lotwUploadPath
            << QByteArray() << QStringList{"K2XY"};
        QTest::newRow("whole file lost") << once({{"path", upload}, {"dropCalls", QJsonArray{"*"}}})
                                         << lotwUploadPath << QByteArray() << QStringList{};
        QTest::newRow("TrustedQSL's path")
            << once({{"path", "/lotw/upload"}, {"dropCalls", QJsonArray{"K2XY"}}}) << "/lotw/upload"
            << QByteArray() << QStringList{"W1AW"};
        // Status 500 fails the upload with nothing kept. cutShort breaks off the answer after the
        // file was already kept, so both QSOs are listed.
        QTest::newRow("upload failed") << once({{"path", upload}, {"status", 500}})
                                       << lotwUploadPath << QByteArray() << QStringList{};
        QTest::newRow("answer cut, file arrived")
            << once({{"path", upload}, {"cutShort", true}}) << lotwUploadPath << QByteArray()
            << QStringList{"W1AW", "K2XY"};
        // A wrong login, or bytes that are not a signed file, need no rule: neither adds any QSO.
        QTest::newRow("wrong login") << QJsonArray() << "/lotwuser/upload?login=n0call&password=x"
                                     << QByteArray() << QStringList{};
        QTest::newRow("not a signed file")
            << QJsonArray() << lotwUploadPath << QByteArray("\x1f\x8b signed") << QStringList{};
    }

    void lostUploads() {
        QFETCH(QJsonArray, faults);
        QFETCH(QString, path);
        QFETCH(QByteArray, file);
        QFETCH(QStringList, received);
        const QStringList qsos{"W1AW 20M FT8 20261201 1815", "K2XY 20M CW 20261201 1830"};
        QString why;
        const QByteArray signedQsos = signedFile(qsos, &why);
        QVERIFY2(!signedQsos.isEmpty(), qPrintable(why));
        QVERIFY(simulator->configure({{"faults", faults}}));
        // The signed file is made before the rules are set, and the post's answer is ignored,
        // since only the QSOs LoTW kept are checked. A second, clean upload of the same QSOs must
        // then be kept in full.
        post(path, {}, true, file.isEmpty() ? signedQsos : file);
        QCOMPARE(receivedCalls(simulator->lotwReceived()), received);
        // The fault was for that upload only.
        QVERIFY(uploadToLotw(qsos));
        QCOMPARE(receivedCalls(simulator->lotwReceived()),
                 received + QStringList({"W1AW", "K2XY"}));
    }

    // A rule with a query object applies only when the request carries that parameter with that
    // value. The value is compared without regard to case, so NO matches no, while yes or a
    // missing parameter gets the normal report.
    void faultRulesChooseByQuery() {
        QVERIFY(simulator->configure(
            {{"faults", QJsonArray{QJsonObject{{"path", "/lotwuser/lotwreport.adi"},
                                               {"query", QJsonObject{{"qso_qsl", "no"}}},
                                               {"status", 503},
                                               {"body", "Service Unavailable"}}}}}));
        const QString report =
            QStringLiteral("/lotwuser/lotwreport.adi?login=n0call&password=lotw-pw&qso_query=1");
        QCOMPARE(get(report + "&qso_qsl=NO", 503), QByteArray("Service Unavailable"));
        QVERIFY(get(report + "&qso_qsl=yes").endsWith("<APP_LoTW_EOF>\n"));
        QVERIFY(get(report).endsWith("<APP_LoTW_EOF>\n"));
    }

    void eqslInboxAndFile() {
        // The path is matched without regard to case; the date arrives encoded.
        const QByteArray page =
            get("/QSLcard/downloadinbox.cfm?UserName=n0call&Password=eqsl-pw&RcvdSince=20260101"
                "&LimitDateLo=03%2F01%2F2026&LimitDateHi=03%2F01%2F2026%2023:59");
        QVERIFY2(page.contains("Your ADIF log file has been built"), page.constData());
        // The page links to a generated file name. The test takes the name from the link and
        // fetches that file, as a client would.
        const QRegularExpression link(
            QStringLiteral("<LI><A HREF=\"\\.\\./downloadedfiles/([A-Za-z0-9]+)\\.adi\">\\.ADI "
                           "file</A>"));
        const auto match = link.match(QString::fromUtf8(page));
        QVERIFY2(match.hasMatch(), page.constData());
        const QByteArray inbox = get("/downloadedfiles/" + match.captured(1) + ".adi");
        QVERIFY2(inbox.startsWith("ADIF 3 Export from eQSL.cc\r\nReceived eQSLs for N0CALL\r\n"),
                 inbox.constData());
        // The file uses CRLF line ends and writes QSO_DATE with a :D type marker. It also adds an
        // empty RST_RCVD and EQSL_QSL_RCVD Y, and ends the last value with a blank before <EOR>.
        QVERIFY(inbox.contains(
            "<EOH>\r\n<CALL:5>K1ABC<QSO_DATE:8:D>20260301<TIME_ON:4>1815<BAND:3>20M<MODE:3>FT8"
            "<RST_SENT:3>-10<RST_RCVD:0><QSL_SENT:1>Y<QSL_SENT_VIA:1>E<QSLMSG:10>TNX QSO 73"
            "<APP_EQSL_AG:1>Y<GRIDSQUARE:6>FN42ab<EQSL_QSL_RCVD:1>Y<EQSL_QSLRDATE:8>20260301 "
            "<EOR>\r\n"));
        // K1OLD was received on 20250110, before RcvdSince 20260101, so it is left out.
        QVERIFY(!inbox.contains("K1OLD"));
        // An unknown file name answers 404 with the body Not found; get returns that body because
        // 404 is the expected status.
        QCOMPARE(get("/downloadedfiles/NOSUCHFILE.adi", 404), QByteArray("Not found"));
    }

    void eqslErrorPages_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("text");
        QTest::newRow("wrong password") << "UserName=N0CALL&Password=x"
                                        << "Error: No such Username/Password found";
        // A RcvdSince with a time part that falls after the last card's received date leaves no
        // cards. The page says so instead of building a file.
        QTest::newRow("nothing since") << "UserName=N0CALL&Password=eqsl-pw&RcvdSince=202603020000"
                                       << "You have no log entries";
    }

    void eqslErrorPages() {
        QFETCH(QString, query);
        QFETCH(QString, text);
        // This path uses different letter case from eqslInboxAndFile and must still reach the
        // inbox page.
        const QByteArray page = get("/qslcard/DownloadInBox.cfm?" + query);
        QVERIFY2(page.contains(text.toUtf8()), page.constData());
        QVERIFY(!page.contains(".ADI file"));
    }

    void clubLogUpload_data() {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        // n0call is in lower case and still accepted, so the callsign is compared without regard
        // to case.
        const QStringList good{"email=op@example.org", "password=cl-pw", "callsign=n0call",
                               "api=test-key"};
        // Each later row spoils one field of the good set (key, password or callsign) or drops
        // api. Each spoiled set is refused with 403 and its own text.
        QTest::newRow("accepted") << good << 200 << "accepted";
        QStringList wrongKey = good;
        wrongKey[3] = "api=other";
        QTest::newRow("wrong key") << wrongKey << 403 << "requires a valid API key";
        QStringList wrongPassword = good;
        wrongPassword[1] = "password=x";
        QTest::newRow("wrong password") << wrongPassword << 403 << "Login rejected";
        QStringList wrongCall = good;
        wrongCall[2] = "callsign=K1ABC";
        QTest::newRow("other callsign") << wrongCall << 403 << "callsign not configured";
        QTest::newRow("missing part") << good.mid(0, 3) << 403 << "missing field api";
    }

    void clubLogUpload() {
        QFETCH(QStringList, fields);
        QFETCH(int, status);
        QFETCH(QString, text);
        const auto [answered, body] = post("/putlogs.php", fields, false);
        QCOMPARE(answered, status);
        QVERIFY2(body.contains(text.toUtf8()), body.constData());
        // Whatever the verdict, the file part comes last and is named file. /logs/x.adi was
        // passed, but only the base name x.adi is recorded.
        const QJsonArray parts = simulator->requests().last()["parts"].toArray();
        QCOMPARE(parts.last()["name"].toString(), QStringLiteral("file"));
        QCOMPARE(parts.last()["filename"].toString(), QStringLiteral("x.adi"));
    }

    // A rule with times 1 answers 503 to the first post and lets the identical second one through
    // with 200.
    void faultsCountDown() {
        QVERIFY(simulator->configure(
            {{"faults",
              QJsonArray{QJsonObject{{"path", "/putlogs.php"}, {"status", 503}, {"times", 1}}}}}));
        const QStringList good{"email=op@example.org", "password=cl-pw", "callsign=N0CALL",
                               "api=test-key"};
        QCOMPARE(post("/putlogs.php", good, false).first, 503);
        QCOMPARE(post("/putlogs.php", good, false).first, 200);
        QVERIFY(simulator->configure({{"faults", QJsonArray()}}));
    }

    void serviceSettingsPointAtTheSimulator() {
        QTemporaryDir folder;
        // writeServiceSettings writes a lotw.ini that points every service at the simulator's base
        // address and CA file, with its Club Log key. Loading it through ServiceSettings shows
        // that the two agree on the file's format.
        simulator->writeServiceSettings(folder.path());
        const ServiceSettings settings =
            ServiceSettings::load(folder.filePath(QStringLiteral("lotw.ini")));
        QCOMPARE(settings.lotw, simulator->baseUrl());
        QCOMPARE(settings.eqsl, simulator->baseUrl());
        QCOMPARE(settings.clubLog, simulator->baseUrl());
        QCOMPARE(settings.caCertificates, simulator->caFile());
        QCOMPARE(settings.clubLogApiKey, QStringLiteral("test-key"));
    }

    void demoConfigIsUsable() {
        // demoConfig carries its own credentials. A second Simulator is started from it while the
        // shared one is running, and it must run too.
        const QJsonObject demo = Simulator::demoConfig();
        QCOMPARE(demo["lotw"]["login"].toString(), QStringLiteral("n0call"));
        QCOMPARE(demo["eqsl"]["password"].toString(), QStringLiteral("demo-eqsl-pass"));
        Simulator demoSimulator(demo);
        QVERIFY2(demoSimulator.isRunning(), qPrintable(demoSimulator.errorText()));
    }
};

QTEST_GUILESS_MAIN(TestSimulator)
#include "tst_simulator.moc"
