// The passwords of the three services go to their own service, in their own field, and nowhere
// else: not into a file the program writes, not into a message, not into another request.
#include "Simulator.h"
#include "WorkflowRun.h"
#include "services/ClubLogClient.h"
#include "services/ClubLogUpload.h"
#include "services/EqslDownload.h"
#include "services/LotwDownload.h"
#include "services/LotwUpload.h"

#include <QDirIterator>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUrl>
#include <functional>

using namespace qslsync;

namespace {

// Each password holds characters that HTML-escaping or percent-encoding would change, such as &,
// +, %, # or a blank, so a leak can be sought in every encoded form.
const QString lotwPassword = QStringLiteral("Lotw&Secret+1");
const QString eqslPassword = QStringLiteral("Eqsl%Secret#2");
const QString clubLogPassword = QStringLiteral("Club Secret 3");

// The password with each character HTML-escaping would change written by escape().
QByteArray HtmlEscaped(const QString& password, const std::function<QByteArray(char)>& escape) {
    // Walks the UTF-8 bytes and sends only & < > " ' through escape; for example, Lotw&Secret+1
    // escaped by name becomes Lotw&amp;Secret+1.
    QByteArray text;
    for (const char c : password.toUtf8())
        text += QByteArrayView("&<>\"'").contains(c) ? escape(c) : QByteArray(1, c);
    return text;
}

// Each password as it could appear: as typed; HTML-escaped by name, by decimal and by hexadecimal
// number, in either case; percent-encoded with capital or small hexadecimal digits, blanks also
// as "+".
QList<QByteArray> Forms(const QString& password) {
    // Gives names for the five characters HtmlEscaped hands over; the decimal form of & is &#38;
    // and the hexadecimal forms are &#x26; and &#X26;.
    static const QHash<char, QByteArray> names{
        {'&', "amp"}, {'<', "lt"}, {'>', "gt"}, {'"', "quot"}, {'\'', "apos"}};
    // Nine forms per password: as typed, five HTML forms and three percent forms.
    QList<QByteArray> forms{password.toUtf8()};
    forms << HtmlEscaped(password, [](char c) { return '&' + names[c] + ';'; })
          << HtmlEscaped(password, [](char c) { return '&' + names[c].toUpper() + ';'; })
          << HtmlEscaped(password, [](char c) { return "&#" + QByteArray::number(c) + ';'; })
          << HtmlEscaped(password, [](char c) { return "&#x" + QByteArray::number(c, 16) + ';'; })
          << HtmlEscaped(password,
                         [](char c) { return "&#X" + QByteArray::number(c, 16).toUpper() + ';'; });
    // QUrl::toPercentEncoding keeps only letters, digits and - . _ ~, so Lotw&Secret+1 becomes
    // Lotw%26Secret%2B1 and Club Secret 3 becomes Club%20Secret%203.
    const QByteArray percent = QUrl::toPercentEncoding(password);
    QByteArray smallDigits = percent;
    // Lowercases the two digits after each '%', turning %2B into %2b. The length does not change,
    // so searching on from at + 1 stays in step.
    for (qsizetype at = smallDigits.indexOf('%'); at >= 0; at = smallDigits.indexOf('%', at + 1))
        smallDigits.replace(at + 1, 2, smallDigits.mid(at + 1, 2).toLower());
    // The last form writes blanks as '+', as in Club+Secret+3.
    forms << percent << smallDigits << QByteArray(percent).replace("%20", "+");
    return forms;
}

// 27 forms in all, rebuilt on every call.
QList<QByteArray> AllForms() {
    return Forms(lotwPassword) + Forms(eqslPassword) + Forms(clubLogPassword);
}

// Makes one confirmed QSO; the field for the received date and its text format differ between the
// LoTW and eQSL forms.
QJsonObject Confirmation(const QString& call, bool lotw) {
    QJsonObject record{{"CALL", call},
                       {"BAND", "20M"},
                       {"MODE", "FT8"},
                       {"QSO_DATE", "20240315"},
                       {"TIME_ON", "120000"}};
    record.insert(lotw ? "APP_LoTW_RXQSL" : "EQSL_QSLRDATE",
                  lotw ? "2024-03-20 10:00:00" : "20240320");
    return record;
}

// A fault rule that answers the first request to /putlogs.php with status 500.
QJsonObject ClubLogFailsOnce() {
    const QJsonObject rule{{"path", "/putlogs.php"}, {"times", 1}, {"status", 500}};
    return QJsonObject{{"faults", QJsonArray{rule}}};
}

// The services as this test meets them.
QJsonObject SimulatorConfig() {
    // The account logins match the passwords above. Both confirmation lists include K1ABC, the QSO
    // the test logs, and ZZ9ZZ.
    return QJsonObject{
        {"lotw",
         QJsonObject{{"login", "n0call"},
                     {"password", lotwPassword},
                     // A reply that echoes the password must not carry it further.
                     {"upload", QJsonObject{{"verdict", "rejected"},
                                            {"message", "Refused for n0call/" + lotwPassword}}},
                     {"confirmations",
                      QJsonArray{Confirmation("K1ABC", true), Confirmation("ZZ9ZZ", true)}}}},
        {"eqsl", QJsonObject{{"username", "N0CALL"},
                             {"password", eqslPassword},
                             {"inbox", QJsonArray{Confirmation("K1ABC", false),
                                                  Confirmation("ZZ9ZZ", false)}}}},
        {"clublog", QJsonObject{{"email", "op@example.com"},
                                {"password", clubLogPassword},
                                {"callsign", "N0CALL"},
                                {"apiKey", "made-up-test-key"}}}};
}

} // namespace

class TestSecrets : public QObject {
    Q_OBJECT

    Simulator simulator{SimulatorConfig()};

private Q_SLOTS:
    // Fails every slot early if the simulator did not start, and shows its error.
    void initTestCase() { QVERIFY2(simulator.isRunning(), qPrintable(simulator.errorText())); }

    void passwordsStayWithTheirService() {
        WorkflowRun run(simulator.settings());
        run.config.log.lotwPassword = lotwPassword;
        run.config.log.eqslPassword = eqslPassword;

        run.ui.upload = {BuiltProgram(QStringLiteral("faketqsl")), QStringLiteral("Home"), true,
                         true};
        run.ui.account = {QStringLiteral("op@example.com"), clubLogPassword,
                          QStringLiteral("N0CALL")};
        run.log.insert("Log_Main", {"K1ABC", "2024-03-15", "12:00:00", 14, "FT8"});
        // Drops earlier requests so the search below sees only this test's traffic.
        simulator.clearRequests();
        // The Club Log step of the upload fails once, so its copy of the file is written too.
        simulator.configure(ClubLogFailsOnce());

        WorkflowContext context = run.context();
        RunLotwUpload(context);
        const QStringList kept =
            QDir(run.config.installPath + "LoTW Logs").entryList(QDir::Files, QDir::Name);
        // The upload leaves three files in LoTW Logs, and the first by name is then sent to Club
        // Log on demand.
        QVERIFY2(kept.size() == 3, qPrintable(kept.join(',')));
        RunClubLogOnDemand(context, run.config.installPath + "LoTW Logs/" + kept[0]);
        RunLotwDownload(context);
        RunEqslDownload(context);
        // Refused logins, whose pages might echo what was sent.
        run.config.log.lotwPassword += QStringLiteral("x");
        run.config.log.eqslPassword += QStringLiteral("x");
        RunLotwDownload(context);
        RunEqslDownload(context);
        // A last upload runs without the Club Log step.
        run.ui.upload.clubLogWithLotw = false;
        RunLotwUpload(context);

        // Every run did its work, so the files below are the ones a user would have.
        for (const QString& file :
             {run.config.installPath + "Download/lotwreport.adi",
              run.config.installPath + "Download/updateeQSLcc.adi",
              run.config.installPath + "LoTW Logs/Clublog_ADIF.adi",
              run.programFile("LoTWErrorList.txt"), run.programFile("eQSLErrorList.txt")})
            QVERIFY2(QFile::exists(file), qPrintable(file));
        // The rejection message reaches the user, and the search below requires its password part
        // to be gone.
        QVERIFY(run.ui.messageTexts().join('\n').contains(QLatin1String("Refused for n0call/")));

        // Every file under the profile except the host logger's own database.
        int searched = 0;
        QDirIterator files(run.profile.root(), QDir::Files | QDir::Hidden,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            // startsWith also skips files that share the database file's name with something
            // added.
            if (path.startsWith(run.profile.profile().databaseFile))
                continue;
            const QByteArray bytes = FileBytes(path);
            for (const QByteArray& form : AllForms())
                QVERIFY2(!bytes.contains(form), qPrintable(path));
            ++searched;
        }
        // Requiring at least eight searched files means an empty or wrong root cannot pass.
        QVERIFY(searched >= 8);

        // Everything the window was shown.
        QStringList shown = run.ui.messageTexts() + run.ui.clubLogInfo + run.ui.captions;
        for (const QString& result : run.ui.results)
            shown << result;
        // Messages, Club Log info, captions and results are joined and searched as UTF-8.
        const QByteArray text = shown.join(QLatin1Char('\n')).toUtf8();
        for (const QByteArray& form : AllForms())
            QVERIFY2(!text.contains(form), text.constData());

        // Each request carries at most its own service's password, in its own field.
        for (const QJsonValue& request : simulator.requests()) {
            const QString path = request["path"].toString();
            QJsonObject stripped = request.toObject();
            QJsonObject query = stripped["query"].toObject();
            QString field;
            QString own;
            // LoTW requests may carry the LoTW password in the query field password, and the eQSL
            // inbox request may carry the eQSL password in Password. Any other request leaves
            // field empty.
            if (path.startsWith(QLatin1String("/lotwuser/"))) {
                field = QStringLiteral("password");
                own = query[field].toString();
            } else if (path.compare(QLatin1String("/qslcard/DownloadInBox.cfm"),
                                    Qt::CaseInsensitive) == 0) {
                field = QStringLiteral("Password");
                own = query[field].toString();
            }
            // The allowed value must be its own service's password, or that password followed by
            // the appended x.
            if (!own.isEmpty())
                QVERIFY(own.startsWith(
                    path.startsWith(QLatin1String("/lotwuser/")) ? lotwPassword : eqslPassword));
            // When field is empty, remove does nothing.
            query.remove(field);
            stripped["query"] = query;
            // target and body are dropped; the remaining query, the other members and the parts
            // are what gets searched.
            stripped.remove("target");
            QJsonArray parts;
            // Parts named password are allowed and are removed before the search.
            for (const QJsonValue& part : stripped["parts"].toArray())
                if (part["name"].toString() != QLatin1String("password"))
                    parts.append(part);
            stripped["parts"] = parts;
            stripped.remove("body");
            const QByteArray rest = QJsonDocument(stripped).toJson();
            QByteArray decodedParts;
            // Part data is recorded as base64, so it is decoded before searching.
            for (const QJsonValue& part : parts)
                decodedParts += QByteArray::fromBase64(part["data"].toString().toLatin1());
            for (const QByteArray& form : AllForms())
                QVERIFY2(!rest.contains(form) && !decodedParts.contains(form), qPrintable(path));
        }
    }
};

QTEST_GUILESS_MAIN(TestSecrets)
#include "tst_secrets.moc"
