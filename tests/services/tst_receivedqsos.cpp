// Which recorded QSOs of LoTW uploads the QSOs LoTW lists as received are, with the shipped
// Submode.txt.
#include "adif/ModeGroups.h"
#include "core/TextFiles.h"
#include "services/ReceivedQsos.h"

#include <QtTest>

using namespace qslsync;

// Registering both types lets QTest::addColumn and QFETCH carry them through the data rows.
Q_DECLARE_METATYPE(UploadedQso)
Q_DECLARE_METATYPE(QsoIdentity)

namespace {

// Builds the mode groups from Submode.txt under the folder named by QSLSYNC_SOURCE_DIR, so the
// tests use the shipped mode and submode table.
ModeGroups shippedGroups() {
    return ModeGroups(SubmodeList::fromLines(ReadTextLines(
        qEnvironmentVariable("QSLSYNC_SOURCE_DIR") + QStringLiteral("/data/Submode.txt"))));
}

// Makes a recorded QSO whose id fills both id fields. Date and time are text (yyyyMMdd, hhmm) and
// default to 20261210 1405 in Log_Main; the trailing {} leaves the last member
// default-constructed.
UploadedQso recorded(qint64 id, const QString& call, const QString& band, const QString& mode,
                     const QString& date = QStringLiteral("20261210"),
                     const QString& time = QStringLiteral("1405"),
                     const QString& table = QStringLiteral("Log_Main")) {
    return {id, table, id, call, band, mode, date, time, {}};
}

// Makes a QSO as LoTW reports it, with an empty submode, the date as a QDate and the time cut to
// the minute as hhmm text.
QsoIdentity received(const QString& call, const QString& band, const QString& mode,
                     const QString& minute = QStringLiteral("1405"),
                     const QDate& date = QDate(2026, 12, 10)) {
    return {call, band, mode, QString(), date, minute};
}

// Wraps QSOs in one upload record that uses its id twice and fixes the other fields.
LotwUploadRecord upload(qint64 id, const QList<UploadedQso>& qsos) {
    return {id, id, QDateTime(QDate(2026, 12, 10), QTime(15, 0), Qt::UTC), "Home", "n0call", qsos};
}

} // namespace

// modes_ is built when QTest creates the object, before any test slot runs.
class TestReceivedQsos : public QObject {
    Q_OBJECT

    const ModeGroups modes_ = shippedGroups();

private Q_SLOTS:
    // One recorded QSO against one received: found or not.
    void oneQso_data() {
        // The rows show that call, band and mode compare without regard to case. A received mode
        // may be the recorded mode's group, mode or submode, and PSK31 and BPSK31 count as one.
        // Another mode of the same group, a suffix, or another minute or day gives no match.
        QTest::addColumn<UploadedQso>("qso");
        QTest::addColumn<QsoIdentity>("lotw");
        QTest::addColumn<bool>("found");

        const UploadedQso ft8 = recorded(1, "K1ABC", "20M", "FT8");
        QTest::newRow("the same") << ft8 << received("K1ABC", "20M", "FT8") << true;
        QTest::newRow("letter case") << ft8 << received("k1abc", "20m", "ft8") << true;
        QTest::newRow("mode group for a mode") << ft8 << received("K1ABC", "20M", "DATA") << true;
        QTest::newRow("mode for its submode")
            << recorded(1, "K1ABC", "40M", "USB") << received("K1ABC", "40M", "SSB") << true;
        QTest::newRow("submode for its mode")
            << recorded(1, "K1ABC", "40M", "MFSK") << received("K1ABC", "40M", "FT4") << true;
        QTest::newRow("the export's PSK31 for the log's BPSK31")
            << recorded(1, "K1ABC", "40M", "PSK31") << received("K1ABC", "40M", "BPSK31") << true;
        QTest::newRow("another mode of the group")
            << ft8 << received("K1ABC", "20M", "RTTY") << false;
        QTest::newRow("another group") << ft8 << received("K1ABC", "20M", "PHONE") << false;
        QTest::newRow("another band") << ft8 << received("K1ABC", "40M", "FT8") << false;
        QTest::newRow("another call") << ft8 << received("K1ABD", "20M", "FT8") << false;
        // The /P suffix is not stripped, so a portable call counts as another call.
        QTest::newRow("portable call") << ft8 << received("K1ABC/P", "20M", "FT8") << false;
        QTest::newRow("a minute later") << ft8 << received("K1ABC", "20M", "FT8", "1406") << false;
        QTest::newRow("another day")
            << ft8 << received("K1ABC", "20M", "FT8", "1405", QDate(2026, 12, 11)) << false;
    }
    void oneQso() {
        QFETCH(UploadedQso, qso);
        QFETCH(QsoIdentity, lotw);
        QFETCH(bool, found);
        // Puts the QSO in upload 1; the result is its id when matched and an empty list otherwise.
        const QList<qint64> ids = FoundQsos({upload(1, {qso})}, {lotw}, modes_);
        QCOMPARE(ids, found ? QList<qint64>{qso.id} : QList<qint64>{});
    }

    // Several uploads of several logs: each QSO LoTW holds is found wherever it was recorded,
    // a QSO sent twice in both uploads, twin QSOs both; one already found is left alone.
    void severalUploads() {
        // QSO 4 matches LoTW's DL1XX entry but already has a found time, so it must not be listed
        // again.
        UploadedQso foundBefore = recorded(4, "DL1XX", "20M", "CW");
        foundBefore.foundUtc = QDateTime(QDate(2026, 12, 11), QTime(8, 0), Qt::UTC);
        const QList<LotwUploadRecord> uploads{
            upload(1, {recorded(1, "K1ABC", "20M", "FT8"), recorded(2, "G4XYZ", "2M", "FM"),
                       recorded(3, "K1ABC", "20M", "FT8"), foundBefore}),
            upload(2, {recorded(5, "K1ABC", "20M", "FT8", "20261210", "1405", "Log_Portable"),
                       recorded(6, "JA1AA", "15M", "SSB", "20261210", "1405", "Log_Portable")}),
        };
        const QList<QsoIdentity> lotw{
            received("K1ABC", "20M", "DATA"), received("JA1AA", "15M", "USB"),
            received("K1ABC", "20M", "FT8"), received("DL1XX", "20M", "CW")};
        // The expected result is {1, 3, 5, 6}. 1 and 3 are twins in Log_Main and 5 is the same QSO
        // in Log_Portable, all matched by either K1ABC entry, and 6 is matched by USB for SSB. 2
        // has no LoTW entry and 4 was found before. Although K1ABC matches twice, each id is
        // listed once.
        QList<qint64> found = FoundQsos(uploads, lotw, modes_);
        // The list is sorted because only the set of ids is checked, not their order.
        std::sort(found.begin(), found.end());
        QCOMPARE(found, (QList<qint64>{1, 3, 5, 6}));
    }

    // The report as LoTW writes it: a preamble, tags one to a line, records ended by <eor>.
    void readsTheReport() {
        // Everything before <eoh> is preamble and is skipped.
        const QStringList lines{
            "ARRL Logbook of the World Status Report",
            "Generated at 2026-12-13 10:12:00",
            "<PROGRAMID:4>LoTW",
            "<APP_LoTW_LASTQSORX:19>2026-12-13 10:05:00",
            "<eoh>",
            "<CALL:5>K1ABC",
            "<BAND:3>20M",
            "<MODE:4>MFSK",
            "<SUBMODE:3>FT4",
            "<APP_LoTW_MODEGROUP:4>DATA",
            "<QSO_DATE:8>20261210",
            "<TIME_ON:6>140559",
            "<APP_LoTW_RXQSO:19>2026-12-13 10:05:00 // QSO record inserted/modified",
            "<QSL_RCVD:1>N",
            "<eor>",
            // A record whose date cannot be read stands for no QSO.
            "<CALL:5>G4XYZ",
            "<BAND:2>2M",
            "<MODE:2>FM",
            "<QSO_DATE:8>2026-13-",
            "<TIME_ON:6>101500",
            "<eor>",
            "<APP_LoTW_EOF>",
        };
        // The second record's date cannot be parsed, so only one QSO comes back.
        const QList<QsoIdentity> qsos = ReadReceivedQsos(lines);
        QCOMPARE(qsos.size(), 1);
        QCOMPARE(qsos[0].call, QStringLiteral("K1ABC"));
        QCOMPARE(qsos[0].band, QStringLiteral("20M"));
        QCOMPARE(qsos[0].mode, QStringLiteral("MFSK"));
        QCOMPARE(qsos[0].submode, QStringLiteral("FT4"));
        QCOMPARE(qsos[0].date, QDate(2026, 12, 10));
        // TIME_ON 140559 gives minute 1405 because the seconds are dropped.
        QCOMPARE(qsos[0].minute, QStringLiteral("1405"));
        // The QSO as exported, its submode for its mode, is found.
        QCOMPARE(FoundQsos({upload(1, {recorded(7, "K1ABC", "20M", "FT4")})}, qsos, modes_),
                 QList<qint64>{7});
    }
};

QTEST_MAIN(TestReceivedQsos)
#include "tst_receivedqsos.moc"
