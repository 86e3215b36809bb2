// Confirmations that matched no QSO, resolved in place: what a download keeps of them, the likely
// QSOs offered for each, the ticked ones confirmed as one journaled run, and the setting that
// matches within the mode group during the download. Against the service simulator and a real
// log file.
#include "ErrorOf.h"
#include "Simulator.h"
#include "WorkflowRun.h"
#include "hostlog/JournalUndo.h"
#include "services/JournaledRun.h"
#include "services/UnmatchedList.h"
#include "services/UnmatchedReview.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace qslsync;

Q_DECLARE_METATYPE(qslsync::ReportForm)

namespace {

// A confirmation as the service sends it; time "HHmm".
struct Sent {
    QString call;
    QString band;
    QString mode;
    QString date;
    QString time;
};

QJsonObject lotwRecord(const Sent& qso) {
    return QJsonObject{{"CALL", qso.call},           {"BAND", qso.band},
                       {"MODE", qso.mode},           {"QSO_DATE", qso.date},
                       {"TIME_ON", qso.time + "00"}, {"APP_LoTW_RXQSL", "2024-02-01 10:00:00"},
                       {"GRIDSQUARE", "FN42AB"}};
}

QJsonObject eqslRecord(const Sent& qso) {
    return QJsonObject{{"CALL", qso.call},    {"QSO_DATE", qso.date}, {"TIME_ON", qso.time},
                       {"BAND", qso.band},    {"MODE", qso.mode},     {"EQSL_QSLRDATE", "20240201"},
                       {"EQSL_QSL_RCVD", "Y"}};
}

// The field a confirmation by the service sets.
QString flagOf(ReportForm form) {
    return form == ReportForm::Lotw ? QStringLiteral("LoTWRec") : QStringLiteral("QSLReceQSLcc");
}

TestedWorkflow downloadOf(ReportForm form) {
    return form == ReportForm::Lotw ? TestedWorkflow::LotwDownload : TestedWorkflow::EqslDownload;
}

QStringList callsOf(const QList<UnmatchedConfirmation>& confirmations) {
    QStringList calls;
    for (const UnmatchedConfirmation& unmatched : confirmations)
        calls << unmatched.confirmation.call;
    return calls;
}

} // namespace

class TestUnmatched : public QObject {
    Q_OBJECT

    Simulator simulator;

    std::unique_ptr<WorkflowRun> newRun() {
        auto run = std::make_unique<WorkflowRun>(simulator.settings());
        run->clock.utc = NearMidnightUtc();
        run->ui.copy = CopyOptions{true, false, false, false, {}};
        return run;
    }
    // The service sends these confirmations, and nothing else.
    void serve(ReportForm form, const QList<Sent>& confirmations) {
        QJsonArray records;
        for (const Sent& qso : confirmations)
            records << (form == ReportForm::Lotw ? lotwRecord(qso) : eqslRecord(qso));
        const QJsonObject lotw{
            {"login", "n0call"}, {"password", "demo-lotw-pass"}, {"confirmations", records}};
        const QJsonObject eqsl{
            {"username", "N0CALL"}, {"password", "demo-eqsl-pass"}, {"inbox", records}};
        QVERIFY(simulator.serve(form == ReportForm::Lotw
                                    ? QJsonObject{{"lotw", lotw}, {"faults", QJsonArray()}}
                                    : QJsonObject{{"eqsl", eqsl}, {"faults", QJsonArray()}}));
    }
    // A LoTW download that leaves N0CALL/P unmatched, with the logged N0CALL as its one likely
    // QSO; that QSO's key.
    qint64 downloadPortable(WorkflowRun& run) {
        const qint64 id =
            run.log.insert("Log_Main", {"N0CALL", "2026-03-01", "12:00:00", 14, "FT8"});
        serve(ReportForm::Lotw, {{"N0CALL/P", "20M", "FT8", "20260301", "1202"}});
        const QString error = run.errorOf(TestedWorkflow::LotwDownload);
        if (!error.isEmpty())
            qFatal("%s", qPrintable(error));
        return id;
    }
    static TickedCandidate firstCandidate(const UnmatchedConfirmation& unmatched) {
        return {unmatched.form, unmatched.logSet, unmatched.confirmation,
                unmatched.candidates.value(0)};
    }
    static void addForms() {
        QTest::addColumn<ReportForm>("form");
        QTest::newRow("LoTW") << ReportForm::Lotw;
        QTest::newRow("eQSL") << ReportForm::Eqsl;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(simulator.isRunning(), qPrintable(simulator.errorText())); }

    // The download keeps what matched nothing and asks for the window; the portable call is
    // offered its QSO, the unknown call nothing. Confirming the ticked QSO applies the
    // download's row action, as one journaled run that can be undone, and takes the
    // confirmation out of the kept list and the list file; the other stays in both.
    void confirmTickedCandidate_data() { addForms(); }
    void confirmTickedCandidate() {
        QFETCH(ReportForm, form);
        auto run = newRun();
        const qint64 portable =
            run->log.insert("Log_Main", {"N0CALL", "2026-03-01", "12:00:00", 14, "FT8"});
        const qint64 exact =
            run->log.insert("Log_Main", {"K1ABC", "2026-03-01", "13:00:00", 7, "CW"});
        serve(form, {{"K1ABC", "40M", "CW", "20260301", "1300"},
                     {"N0CALL/P", "20M", "FT8", "20260301", "1202"},
                     {"K9ZZ", "20M", "FT8", "20260105", "0930"}});

        const QString error = run->errorOf(downloadOf(form));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY2(run->ui.messages.isEmpty(), qPrintable(run->ui.messageTexts().join('\n')));
        QCOMPARE(run->log.field("Log_Main", exact, flagOf(form)).toInt(), -1);
        QCOMPARE(run->ui.unmatchedShown, QList<ReportForm>{form});
        const QString listFile = run->programFile(UnmatchedListFileName(form));
        QCOMPARE(FileBytes(listFile), QByteArray("01/03/2026 12:02 N0CALL/P 14 FT8\r\n"
                                                 "05/01/2026 09:30 K9ZZ 14 FT8\r\n"));

        auto context = run->context();
        const QList<UnmatchedConfirmation> review = ReviewUnmatched(context, form);
        QCOMPARE(callsOf(review), QStringList({"N0CALL/P", "K9ZZ"}));
        QVERIFY(review[1].candidates.isEmpty());
        QCOMPARE(review[0].candidates.size(), 1);
        const Candidate& offered = review[0].candidates.first();
        QCOMPARE(offered.table, QStringLiteral("Log_Main"));
        QCOMPARE(offered.key.toLongLong(), portable);
        QCOMPARE(offered.reasons, QStringList{"same call without /P"});
        QCOMPARE(run->log.field("Log_Main", portable, flagOf(form)).toInt(), 0);

        const ConfirmOutcome outcome =
            ConfirmTicked(context, {{form, review[0].logSet, review[0].confirmation, offered}});
        QCOMPARE(outcome.confirmed, 1);
        QVERIFY(outcome.leftAlone.isEmpty());
        QCOMPARE(run->log.field("Log_Main", portable, flagOf(form)).toInt(), -1);
        if (form == ReportForm::Lotw) {
            // As the download marks a match: the date of confirmation, the grid as the box says.
            QCOMPARE(run->log.field("Log_Main", portable, "LoTWRecDate").toString(),
                     QStringLiteral("2024-04-01 23:59:30"));
            QCOMPARE(run->log.field("Log_Main", portable, "Grid").toString(),
                     QStringLiteral("FN42AB"));
        } else {
            QCOMPARE(run->log.field("Log_Main", portable, "LoTWRec").toInt(), 0);
        }
        QCOMPARE(FileBytes(listFile), QByteArray("05/01/2026 09:30 K9ZZ 14 FT8\r\n"));
        QCOMPARE(callsOf(ReviewUnmatched(context, form)), QStringList{"K9ZZ"});

        // One run in the journal, with the QSO's changes, and its undo puts the QSO back.
        Journal& journal = run->profile.journal();
        const JournalRun confirmRun = journal.runs().first();
        QCOMPARE(confirmRun.workflow, QStringLiteral("Unmatched confirmations"));
        QCOMPARE(confirmRun.outcome, RunOutcome::Completed);
        QCOMPARE(confirmRun.detail, QStringLiteral("Confirmed: 1 QSO"));
        const QList<JournalChange> changes = journal.changesOf(confirmRun.id);
        QCOMPARE(changes.size(), form == ReportForm::Lotw ? 3 : 1);
        for (const JournalChange& change : changes)
            QCOMPARE(change.key.toLongLong(), portable);
        const UndoPlan undo = PlanUndo(journal, confirmRun.id, run->database);
        {
            JournaledRun undoing(context, QStringLiteral("Undo"), confirmRun.id);
            undoing.writeChanges(undo.changes.toWrite);
            undoing.finish(QStringLiteral("Undone"));
        }
        QCOMPARE(run->log.field("Log_Main", portable, flagOf(form)).toInt(), 0);
    }

    // A ticked QSO that the host logger changed or deleted after it was offered is left alone,
    // and said so; its confirmation stays listed.
    void changedQsoIsLeftAlone_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("call changed") << "UPDATE Log_Main SET Callsign = 'N0CALM'";
        QTest::newRow("date changed") << "UPDATE Log_Main SET QSODate = '2026-03-02'";
        QTest::newRow("deleted") << "DELETE FROM Log_Main";
    }
    void changedQsoIsLeftAlone() {
        QFETCH(QString, change);
        auto run = newRun();
        downloadPortable(*run);
        auto context = run->context();
        const QList<UnmatchedConfirmation> review = ReviewUnmatched(context, ReportForm::Lotw);
        QCOMPARE(review.size(), 1);
        QCOMPARE(review[0].candidates.size(), 1);

        run->log.exec(change);
        const ConfirmOutcome outcome = ConfirmTicked(context, {firstCandidate(review[0])});

        QCOMPARE(outcome.confirmed, 0);
        QCOMPARE(outcome.leftAlone, QStringList{"N0CALL 2026-03-01 in Log_Main"});
        QCOMPARE(run->ui.messages.size(), 1);
        QVERIFY2(run->ui.messages[0].text.contains("N0CALL 2026-03-01 in Log_Main"),
                 qPrintable(run->ui.messages[0].text));
        QCOMPARE(run->log.scalar("SELECT COUNT(*) FROM Log_Main WHERE LoTWRec <> 0").toInt(), 0);
        QCOMPARE(ReadKeptUnmatched(ReportForm::Lotw).confirmations.size(), 1);
    }

    // Off, a download is what it always was. On, a confirmation whose only likely QSO differs
    // by the mode group alone confirms that QSO and is counted; one that differs in more, or
    // has two likely QSOs, stays unmatched.
    void modeGroupSetting_data() {
        QTest::addColumn<ReportForm>("form");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QByteArray>("list");
        const QByteArray others = "01/03/2026 14:00 W1AW 14 FT8\r\n"
                                  "01/03/2026 15:05 G4XYZ 14 FT8\r\n";
        const QByteArray all = "01/03/2026 12:00 N0CALL 14 FT8\r\n" + others;
        for (const ReportForm form : {ReportForm::Lotw, ReportForm::Eqsl}) {
            const QString service = ServiceName(form);
            QTest::addRow("%s, off", qPrintable(service))
                << form << false << "Confirmed: 1 QSO" << all;
            QTest::addRow("%s, on", qPrintable(service))
                << form << true << "Confirmed: 2 QSO, 1 by mode group" << others;
        }
    }
    void modeGroupSetting() {
        QFETCH(ReportForm, form);
        QFETCH(bool, on);
        QFETCH(QString, result);
        QFETCH(QByteArray, list);
        auto run = newRun();
        (form == ReportForm::Lotw ? run->ui.lotwDownload : run->ui.eqslDownload)
            .matchWithinModeGroup = on;
        LogFile& log = run->log;
        const qint64 exact = log.insert("Log_Main", {"K1ABC", "2026-03-01", "10:00:00", 7, "CW"});
        // DATA logged, FT8 confirmed: the mode group alone differs.
        const qint64 group =
            log.insert("Log_Main", {"N0CALL", "2026-03-01", "12:00:00", 14, "DATA"});
        // The call differs too.
        const qint64 callToo =
            log.insert("Log_Portable", {"W1AW/P", "2026-03-01", "14:00:00", 14, "DATA"});
        // Two likely QSOs.
        const qint64 first =
            log.insert("Log_Main", {"G4XYZ", "2026-03-01", "15:00:00", 14, "DATA"});
        const qint64 second =
            log.insert("Log_Main", {"G4XYZ", "2026-03-01", "15:10:00", 14, "DATA"});
        serve(form, {{"K1ABC", "40M", "CW", "20260301", "1000"},
                     {"N0CALL", "20M", "FT8", "20260301", "1200"},
                     {"W1AW", "20M", "FT8", "20260301", "1400"},
                     {"G4XYZ", "20M", "FT8", "20260301", "1505"}});

        const QString error = run->errorOf(downloadOf(form));

        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY2(run->ui.messages.isEmpty(), qPrintable(run->ui.messageTexts().join('\n')));
        QCOMPARE(run->ui.result(form == ReportForm::Lotw ? ResultLabel::LotwDownload
                                                         : ResultLabel::Eqsl),
                 result);
        const QString flag = flagOf(form);
        QCOMPARE(log.field("Log_Main", exact, flag).toInt(), -1);
        QCOMPARE(log.field("Log_Main", group, flag).toInt(), on ? -1 : 0);
        QCOMPARE(log.field("Log_Portable", callToo, flag).toInt(), 0);
        QCOMPARE(log.field("Log_Main", first, flag).toInt(), 0);
        QCOMPARE(log.field("Log_Main", second, flag).toInt(), 0);
        QCOMPARE(FileBytes(run->programFile(UnmatchedListFileName(form))), list);
        QCOMPARE(ReadKeptUnmatched(form).confirmations.size(), on ? 2 : 3);
        // The journal's run holds the QSO confirmed within the group with the others.
        QCOMPARE(run->profile.journal().runs().first().detail, result);
    }

    // A download that leaves nothing unmatched empties the kept list, and asks for no window.
    void nothingUnmatchedEmptiesTheKeptList() {
        auto run = newRun();
        run->ui.lotwDownload.matchWithinModeGroup = true;
        run->log.insert("Log_Main", {"N0CALL", "2026-03-01", "12:00:00", 14, "DATA"});
        serve(ReportForm::Lotw, {{"K9ZZ", "20M", "FT8", "20260105", "0930"}});
        QCOMPARE(run->errorOf(TestedWorkflow::LotwDownload), QString());
        QVERIFY(HasKeptUnmatched(ReportForm::Lotw));

        serve(ReportForm::Lotw, {{"N0CALL", "20M", "FT8", "20260301", "1200"}});
        QCOMPARE(run->errorOf(TestedWorkflow::LotwDownload), QString());
        QVERIFY(!HasKeptUnmatched(ReportForm::Lotw));
        QCOMPARE(run->ui.unmatchedShown, QList<ReportForm>{ReportForm::Lotw});
        auto context = run->context();
        QVERIFY(ReviewUnmatched(context, ReportForm::Lotw).isEmpty());
    }

    // The kept list is a file on disk that anyone may have changed: what is not as the program
    // writes it is refused with a message naming the file, and nothing else happens.
    void damagedKeptList_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        const QByteArray entry =
            "{\"call\":\"N0CALL\",\"band\":\"14\",\"bandKnown\":true,\"mode\":\"FT8\","
            "\"submode\":\"\",\"qsoDate\":\"2026-03-01\",\"qsoDateText\":\"20260301\","
            "\"timeOn\":\"12:00\",\"iota\":\"\",\"grid\":\"\",\"state\":\"\",\"county\":\"\"}";
        const auto listOf = [](const QByteArray& entries, const QByteArray& service = "LoTW") {
            return "{\"version\":1,\"service\":\"" + service +
                   "\",\"logSet\":\"Home\",\"confirmations\":[" + entries + "]}";
        };
        QTest::newRow("cut short") << listOf(entry).left(80) << "";
        QTest::newRow("no JSON") << QByteArray("N0CALL 2026-03-01\r\n") << "";
        QTest::newRow("another version")
            << QByteArray(listOf(entry)).replace("\"version\":1", "\"version\":7")
            << "this program's version";
        QTest::newRow("the other service's") << listOf(entry, "eQSL") << "this program's version";
        QTest::newRow("a call that is no text")
            << QByteArray(listOf(entry)).replace("\"N0CALL\"", "42") << "call";
        QTest::newRow("no call") << QByteArray(listOf(entry)).replace("\"N0CALL\"", "\" \"")
                                 << "no call";
        QTest::newRow("no date") << QByteArray(listOf(entry)).replace("2026-03-01", "2026-02-30")
                                 << "qsoDate";
        QTest::newRow("an entry that is no object") << listOf("[1,2]") << "no object";
        QTest::newRow("a field far too long")
            << QByteArray(listOf(entry)).replace("\"FT8\"", '"' + QByteArray(70000, 'F') + '"')
            << "mode";
    }
    void damagedKeptList() {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        auto run = newRun();
        const QByteArray before = run->log.dump(run->allTables()).toUtf8();
        QVERIFY(WriteFile(KeptUnmatchedPath(ReportForm::Lotw), content));
        auto context = run->context();

        const QString message = ErrorOf([&] { ReviewUnmatched(context, ReportForm::Lotw); });

        QVERIFY2(message.startsWith(QStringLiteral("The list of unmatched LoTW confirmations \"") +
                                    KeptUnmatchedPath(ReportForm::Lotw) +
                                    QStringLiteral("\" cannot be read: ")),
                 qPrintable(message));
        QVERIFY2(message.contains(reason), qPrintable(message));
        QCOMPARE(run->log.dump(run->allTables()).toUtf8(), before);
    }

    // Confirmations downloaded for one log set are not matched against another's QSOs: the
    // user is told to select a log of that set, before anything changes.
    void anotherLogSetIsRefused() {
        auto run = newRun();
        const qint64 id = downloadPortable(*run);
        auto context = run->context();
        const QList<UnmatchedConfirmation> review = ReviewUnmatched(context, ReportForm::Lotw);
        QCOMPARE(review.size(), 1);

        run->config.log.logSet = QStringLiteral("Contest");
        const QString expected =
            QStringLiteral("The unmatched LoTW confirmations were downloaded for the log set "
                           "\"Home\", but the current log belongs to \"Contest\". Select a log "
                           "of \"Home\" in Morvex_Log and try again.");
        QCOMPARE(ErrorOf([&] { ReviewUnmatched(context, ReportForm::Lotw); }), expected);
        QCOMPARE(ErrorOf([&] { ConfirmTicked(context, {firstCandidate(review[0])}); }), expected);
        QCOMPARE(run->log.field("Log_Main", id, "LoTWRec").toInt(), 0);
    }
};

int main(int argc, char* argv[]) {
    // The list files write dates in the system's short format: pinned to en_GB (dd/MM/yyyy)
    // before Qt reads the locale.
    qputenv("LC_ALL", "en_GB.UTF-8");
    QCoreApplication app(argc, argv);
    TestUnmatched test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_unmatched.moc"
