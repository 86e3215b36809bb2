/*
 * Generates large, repeatable test logs and the confirmation reports matched against them. fill
 * writes random QSOs into each table in one transaction and remembers every row in written_.
 * confirmations then draws from written_ with its own seeded generator. The four static writers
 * render any list of those QSOs as LoTW or eQSL records, as JSON or as ADIF lines, with lotwMode
 * shared between them so both services see the same mode mapping.
 */
#include "LargeLogSet.h"

#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>
#include <array>
#include <random>

namespace qslsync {

namespace {

// Pairs the MHz value written to the log's DigiBand column with the ADIF band name the reports
// carry for that same QSO.
struct Band {
    double mhz;
    const char* name;
};
constexpr std::array<Band, 12> bands{{{1.8, "160M"},
                                      {3.5, "80M"},
                                      {7, "40M"},
                                      {10, "30M"},
                                      {14, "20M"},
                                      {18, "17M"},
                                      {21, "15M"},
                                      {24, "12M"},
                                      {28, "10M"},
                                      {50, "6M"},
                                      {144, "2M"},
                                      {432, "70CM"}}};
constexpr std::array<const char*, 6> modes{{"FT8", "CW", "SSB", "BPSK31", "FT4", "RTTY"}};
constexpr std::array<const char*, 10> prefixes{
    {"K", "W", "N", "DL", "G", "F", "JA", "VK", "EA", "OK"}};

// Ends the test program on any failed database step, with the driver's message, so a partly filled
// log is never used.
void check(bool ok, const QSqlQuery& query) {
    if (!ok)
        qFatal("filling the logs: %s", qPrintable(query.lastError().text()));
}

// ADIF mode and submode of a log mode, as LoTW reports them.
std::pair<QString, QString> lotwMode(const QString& mode) {
    if (mode == QLatin1String("BPSK31"))
        return {QStringLiteral("PSK"), QStringLiteral("PSK31")};
    if (mode == QLatin1String("FT4"))
        return {QStringLiteral("MFSK"), QStringLiteral("FT4")};
    return {mode, QString()};
}

// One ADIF field with its length, e.g. tag("CALL", "K1AB") gives "<CALL:4>K1AB"; the length is the
// QString's size.
QString tag(const char* name, const QString& value) {
    return QStringLiteral("<%1:%2>%3").arg(QLatin1String(name)).arg(value.size()).arg(value);
}

// "01:02:05" becomes "010205"; the eQSL writers keep only the first four characters, "0102".
QString timeOn(const QString& time) {
    return QString(time).remove(QLatin1Char(':'));
}

} // namespace

void LargeLogSet::fill(QSqlDatabase db, const QStringList& tables, const QString& logSet,
                       int count) {
    // The same seed gives the same sequence of picks and so the same logs on every run; pick(n)
    // returns 0 to n-1.
    std::mt19937 random(seed_);
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    QSqlQuery query(db);
    check(db.transaction(), query);
    // written_ holds only this fill's QSOs, so confirmations never name a row from an earlier
    // fill.
    written_.clear();
    QList<GeneratedQso> firstLog;
    for (const QString& table : tables) {
        check(query.exec(QStringLiteral("DELETE FROM [%1]").arg(table)), query);
        // Each table is moved into the requested log set before it is filled.
        check(query.prepare(QStringLiteral("UPDATE Aconfig SET LogSet = ? WHERE LogFileName = ?")),
              query);
        query.addBindValue(logSet);
        query.addBindValue(table);
        check(query.exec(), query);
        // Prepared once per table; QSOBand is left empty and LOTWSent set to -1 in the SQL itself,
        // so only five values are bound per row.
        check(query.prepare(QStringLiteral("INSERT INTO [%1] (Callsign, QSODate, QSOTime, "
                                           "DigiBand, QSOBand, QSOMode, LOTWSent) VALUES (?, ?, "
                                           "?, ?, '', ?, -1)")
                                .arg(table)),
              query);
        for (int i = 0; i < count; ++i) {
            GeneratedQso qso;
            // Every twentieth row of a later table repeats a first-log QSO: row 40 copies
            // firstLog[2]. The size check stops once the first log runs out.
            if (table != tables.first() && i % 20 == 0 && i / 20 < firstLog.size()) {
                qso = firstLog.at(i / 20);
            } else if (i % 50 == 49 && !written_.isEmpty()) {
                qso = written_.last();
            } else {
                const Band& band = bands[pick(bands.size())];
                // A call is a prefix, one digit and one to three letters, e.g. "DL" + "3" + "QX".
                qso.call = QString::fromLatin1(prefixes[pick(prefixes.size())]) +
                           QString::number(pick(10));
                for (int letters = 1 + pick(3); letters > 0; --letters)
                    qso.call += QChar(u'A' + pick(26));
                qso.date = QDate(2023, 1, 1).addDays(pick(730));
                qso.digiBand = band.mhz;
                qso.band = QString::fromLatin1(band.name);
                qso.mode = QString::fromLatin1(modes[pick(modes.size())]);
            }
            // Drawn for every row, repeats included, as a second of the day: pick 3725 gives
            // "01:02:05".
            qso.time = QTime(0, 0).addSecs(pick(86400)).toString(QStringLiteral("HH:mm:ss"));
            // Bound in the order of the placeholders: call, ISO date, time, DigiBand, mode.
            for (const QVariant& value : QVariantList{qso.call, qso.date.toString(Qt::ISODate),
                                                      qso.time, qso.digiBand, qso.mode})
                query.addBindValue(value);
            check(query.exec(), query);
            written_.append(qso);
            if (table == tables.first())
                firstLog.append(qso);
        }
    }
    check(db.commit(), query);
}

QList<GeneratedQso> LargeLogSet::confirmations(int count) const {
    // A seed one above fill's gives a different, still repeatable, stream of picks; the draws come
    // from written_, so fill must run first.
    std::mt19937 random(seed_ + 1);
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    QList<GeneratedQso> result;
    for (int i = 0; i < count; ++i) {
        GeneratedQso qso = written_.at(pick(written_.size()));
        // No log holds a call with this prefix.
        if (i % 2 == 1)
            qso.call = QStringLiteral("ZZ") + qso.call;
        result.append(qso);
    }
    return result;
}

QJsonArray LargeLogSet::lotwJson(const QList<GeneratedQso>& qsos) {
    QJsonArray records;
    for (const GeneratedQso& qso : qsos) {
        const auto [mode, submode] = lotwMode(qso.mode);
        QJsonObject record{{"CALL", qso.call},
                           {"BAND", qso.band},
                           {"MODE", mode},
                           {"QSO_DATE", qso.date.toString(QStringLiteral("yyyyMMdd"))},
                           {"TIME_ON", timeOn(qso.time)},
                           {"APP_LoTW_RXQSL", "2025-02-03 18:40:11"},
                           {"GRIDSQUARE", "FN42AB"}};
        if (!submode.isEmpty())
            record.insert(QStringLiteral("SUBMODE"), submode);
        records.append(record);
    }
    return records;
}

QJsonArray LargeLogSet::eqslJson(const QList<GeneratedQso>& qsos) {
    QJsonArray records;
    for (const GeneratedQso& qso : qsos) {
        // eQSL reports FT4 as MFSK with no submode, unlike LoTW; BPSK31 keeps its PSK31 submode.
        auto [mode, submode] = lotwMode(qso.mode);
        if (qso.mode == QLatin1String("FT4"))
            submode.clear();
        QJsonObject record{{"CALL", qso.call},
                           {"BAND", qso.band},
                           {"MODE", mode},
                           {"QSO_DATE", qso.date.toString(QStringLiteral("yyyyMMdd"))},
                           {"TIME_ON", timeOn(qso.time).left(4)},
                           {"EQSL_QSLRDATE", "20250203"},
                           {"received", "202502031840"}};
        if (!submode.isEmpty())
            record.insert(QStringLiteral("SUBMODE"), submode);
        records.append(record);
    }
    return records;
}

QStringList LargeLogSet::lotwLines(const QList<GeneratedQso>& qsos) {
    // Two header lines, then every field of a record on its own line, each record closed by an
    // "<EOR>" line.
    QStringList lines{QStringLiteral("ARRL Logbook of the World Status Report"),
                      QStringLiteral("<EOH>")};
    for (const GeneratedQso& qso : qsos) {
        const auto [mode, submode] = lotwMode(qso.mode);
        lines << tag("CALL", qso.call) << tag("BAND", qso.band) << tag("MODE", mode);
        if (!submode.isEmpty())
            lines << tag("SUBMODE", submode);
        lines << tag("QSO_DATE", qso.date.toString(QStringLiteral("yyyyMMdd")))
              << tag("TIME_ON", timeOn(qso.time)) << tag("GRIDSQUARE", QStringLiteral("FN42AB"))
              << QStringLiteral("<EOR>");
    }
    return lines;
}

QStringList LargeLogSet::eqslLines(const QList<GeneratedQso>& qsos) {
    QStringList lines{QStringLiteral("ADIF 3 Export from eQSL.cc"), QStringLiteral("<EOH>")};
    for (const GeneratedQso& qso : qsos) {
        auto [mode, submode] = lotwMode(qso.mode);
        if (qso.mode == QLatin1String("FT4"))
            submode.clear();
        // A whole record on one line; QSO_DATE is written with an explicit ":8:D" type marker
        // rather than through tag.
        lines << tag("CALL", qso.call) + QStringLiteral("<QSO_DATE:8:D>") +
                     qso.date.toString(QStringLiteral("yyyyMMdd")) +
                     tag("TIME_ON", timeOn(qso.time).left(4)) + tag("BAND", qso.band) +
                     tag("MODE", mode) + (submode.isEmpty() ? QString() : tag("SUBMODE", submode)) +
                     QStringLiteral("<EOR>");
    }
    return lines;
}

} // namespace qslsync
