// Values from outside (the services' reports, the host logger's log and log-set names) reach the
// log database only as bound values: whatever they hold, the database afterwards differs from
// before in the intended rows alone.
#include "Simulator.h"
#include "WorkflowRun.h"
#include "core/Error.h"
#include "services/EqslDownload.h"
#include "services/LotwDownload.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace qslsync;

namespace {

const QString injection = QStringLiteral("X' OR '1'='1");
const QString dropTable = QStringLiteral("]; DROP TABLE Log_Main; --");
const QString quotedSet = QStringLiteral("Home's \"set\" [1]");

QJsonObject Record(const QString& call, const QString& mode, bool lotw) {
    QJsonObject record{{"CALL", call},
                       {"BAND", "20M"},
                       {"MODE", mode},
                       {"QSO_DATE", "20240315"},
                       {"TIME_ON", "120000"}};
    if (lotw)
        record.insert("APP_LoTW_RXQSL", "2024-03-20 10:00:00");
    else
        record.insert("EQSL_QSLRDATE", "20240320");
    return record;
}

QJsonArray HostileRecords(bool lotw) {
    return {Record(injection, "FT8", lotw),
            Record(dropTable, "FT8", lotw),
            Record(QString(5000, QLatin1Char('W')), "FT8", lotw),
            Record(QStringLiteral("K1\x01\x1f\x7f"
                                  "ABC"),
                   "FT8", lotw),
            Record(QStringLiteral("K1ABC"), QStringLiteral("FT8' OR '1'='1"), lotw),
            Record(QStringLiteral("K1ABC"), dropTable, lotw)};
}

// The services as this test meets them.
QJsonObject SimulatorConfig() {
    return QJsonObject{{"lotw", QJsonObject{{"login", "n0call"},
                                            {"password", "demo-lotw-pass"},
                                            {"confirmations", HostileRecords(true)}}},
                       {"eqsl", QJsonObject{{"username", "N0CALL"},
                                            {"password", "demo-eqsl-pass"},
                                            {"inbox", HostileRecords(false)}}}};
}

} // namespace

class TestHostileValues : public QObject {
    Q_OBJECT

    Simulator simulator{SimulatorConfig()};

    // Every table of the database with every row, and the schema.
    static QString wholeDatabase(WorkflowRun& run) {
        QSqlQuery schema(QSqlDatabase::database(QStringLiteral("qslsync-log")));
        QString text;
        if (!schema.exec(QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY name")))
            return QStringLiteral("schema unreadable");
        QStringList tables;
        while (schema.next()) {
            text += schema.value(0).toString() + QLatin1Char('|') + schema.value(2).toString() +
                    QLatin1Char('\n');
            if (schema.value(0).toString() == QLatin1String("table"))
                tables << schema.value(1).toString();
        }
        return text + run.log.dump(tables);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(simulator.isRunning(), qPrintable(simulator.errorText())); }

    // The confirmation of the QSO whose call is itself an injection attempt marks that QSO and
    // nothing else; a log set named with quotes and brackets is found as it is written.
    void reportValuesAreBound_data() {
        QTest::addColumn<bool>("lotw");
        QTest::newRow("LoTW report") << true;
        QTest::newRow("eQSL inbox") << false;
    }
    void reportValuesAreBound() {
        QFETCH(bool, lotw);
        WorkflowRun run(simulator.settings());
        run.ui.copy = {true, true, true, false, {}};
        QSqlQuery query(QSqlDatabase::database(QStringLiteral("qslsync-log")));
        query.prepare(QStringLiteral("UPDATE Aconfig SET LogSet = ?, LogName = ? WHERE LogSet = "
                                     "'Home'"));
        query.addBindValue(quotedSet);
        query.addBindValue(QStringLiteral("O'Brien \"Main\""));
        QVERIFY(query.exec());
        run.config.log.logSet = quotedSet;
        run.config.logName = QStringLiteral("O'Brien \"Main\"");

        const qint64 intended =
            run.log.insert("Log_Main", {injection, "2024-03-15", "12:00:00", 14, "FT8"});
        run.log.insert("Log_Main", {"K1ABC", "2024-03-15", "12:00:00", 14, "FT8"});
        run.log.insert("Log_Portable", {"X", "2024-03-15", "12:00:00", 14, "FT8"});
        const QString before = wholeDatabase(run);

        WorkflowContext context = run.context();
        if (lotw)
            RunLotwDownload(context);
        else
            RunEqslDownload(context);

        const QString flag = lotw ? QStringLiteral("LoTWRec") : QStringLiteral("QSLReceQSLcc");
        QCOMPARE(run.log.field("Log_Main", intended, flag).toInt(), -1);
        QCOMPARE(run.ui.result(lotw ? ResultLabel::LotwDownload : ResultLabel::Eqsl),
                 QStringLiteral("Confirmed: 1 QSO"));
        // Put the intended row back as it was: then nothing may differ.
        QSqlQuery undo(QSqlDatabase::database(QStringLiteral("qslsync-log")));
        undo.prepare(QStringLiteral("UPDATE Log_Main SET LoTWRec = 0, QSLReceQSLcc = 0, "
                                    "LoTWRecDate = NULL, Grid = NULL WHERE ID = ?"));
        undo.addBindValue(intended);
        QVERIFY(undo.exec());
        QCOMPARE(wholeDatabase(run), before);
    }

    // A table name cannot be bound: one that could end the bracket quoting is refused with a
    // message naming it, before any statement runs.
    void logTableNameWithBracketIsRefused() {
        WorkflowRun run(simulator.settings());
        QSqlQuery query(QSqlDatabase::database(QStringLiteral("qslsync-log")));
        query.prepare(QStringLiteral("UPDATE Aconfig SET LogFileName = ? WHERE LogFileName = "
                                     "'Log_Portable'"));
        query.addBindValue(dropTable);
        QVERIFY(query.exec());
        run.log.insert("Log_Main", {injection, "2024-03-15", "12:00:00", 14, "FT8"});
        const QString before = wholeDatabase(run);

        WorkflowContext context = run.context();
        QString message;
        try {
            run.config.log.qsoTable = dropTable;
            QVERIFY(run.database.unsentQsos(run.config.log.qsoTable)->rowCount() >= 0);
        } catch (const Error& error) {
            message = error.message();
        }
        QVERIFY2(message.contains(dropTable) && message.contains(QLatin1String("\"]\"")),
                 qPrintable(message));
        // The LoTW download meets the same name among the set's logs: each search of it fails
        // on its own and the other logs are still searched.
        run.config.log.qsoTable = QStringLiteral("Log_Main");
        RunLotwDownload(context);
        QVERIFY(run.ui.messageTexts().contains(QStringLiteral("Error in ") + injection));
        QSqlQuery undo(QSqlDatabase::database(QStringLiteral("qslsync-log")));
        QVERIFY(undo.exec(QStringLiteral("UPDATE Log_Main SET LoTWRec = 0, LoTWRecDate = NULL")));
        QCOMPARE(wholeDatabase(run), before);
    }
};

QTEST_GUILESS_MAIN(TestHostileValues)
#include "tst_hostilevalues.moc"
