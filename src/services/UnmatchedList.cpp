/*
 * Keeps a service's unmatched confirmations in a versioned JSON file beside the program and reads
 * them back, checking every value. The one textFields table drives both toJson and fromJson, so
 * the text fields written and the fields required on read are always the same set. KeepUnmatched
 * writes the file whole or removes it when the list is empty. ReadKeptUnmatched refuses the whole
 * file at the first entry that fails a check. RemoveFromUnmatched reads the file, drops the
 * resolved confirmations, keeps the rest and rewrites the text list file from them.
 */
#include "UnmatchedList.h"

#include "ConfirmationDownload.h"
#include "core/AppPaths.h"
#include "core/Error.h"
#include "core/EventPump.h"
#include "core/TextFiles.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace qslsync {

namespace {

// Reading refuses any other version, so files with a changed layout are refused whole with advice
// to download again rather than half read.
constexpr int fileVersion = 1;
// Far above what any download leaves unmatched; a larger file is no list of this program's.
constexpr qint64 maxFileBytes = 64 * 1024 * 1024;
// No field of a confirmation comes near this; the call's limit is the index's.
constexpr qsizetype maxFieldLength = 65535;
// Used both to write and to parse qsoDate; the two must stay the same or every kept entry fails to
// read.
const QString dateFormat = QStringLiteral("yyyy-MM-dd");

// The text fields of a confirmation by their names in the file.
struct TextField {
    const char* name;
    // A pointer to member, so confirmation.*field reaches the same QString of any ReportQso and
    // one loop serves every text field in both directions.
    QString ReportQso::*field;
};
// Every row is required on read: a row added here makes lists written before it be refused.
const TextField textFields[] = {
    {"call", &ReportQso::call},
    {"band", &ReportQso::band},
    {"mode", &ReportQso::mode},
    {"submode", &ReportQso::submode},
    {"qsoDateText", &ReportQso::qsoDateText},
    {"timeOn", &ReportQso::timeOn},
    {"iota", &ReportQso::iota},
    {"grid", &ReportQso::grid},
    {"state", &ReportQso::state},
    {"county", &ReportQso::county},
};

// An invalid qsoDate is written as empty text, which fromJson then refuses as no date.
QJsonObject toJson(const ReportQso& confirmation) {
    QJsonObject object;
    for (const TextField& text : textFields)
        object.insert(QLatin1String(text.name), confirmation.*text.field);
    object.insert(QStringLiteral("bandKnown"), confirmation.bandKnown);
    object.insert(QStringLiteral("qsoDate"), confirmation.qsoDate.toString(dateFormat));
    return object;
}

// Why the entry is no confirmation this program kept, or empty when it is one.
QString fromJson(const QJsonValue& value, ReportQso& confirmation) {
    // Checks run in order and the first failure is the one reported; the confirmation may be
    // partly filled by then, and the caller throws it away.
    if (!value.isObject())
        return QStringLiteral("an entry is no object");
    const QJsonObject object = value.toObject();
    for (const TextField& text : textFields) {
        const QJsonValue field = object.value(QLatin1String(text.name));
        // Non-text and overlong fields share one message: 65535 characters pass, 65536 are
        // refused.
        if (!field.isString() || field.toString().size() > maxFieldLength)
            return QStringLiteral("the field %1 is missing or no text").arg(text.name);
        confirmation.*text.field = field.toString();
    }
    // Trimmed, so a call of only spaces counts as none.
    if (confirmation.call.trimmed().isEmpty())
        return QStringLiteral("an entry has no call");
    const QJsonValue bandKnown = object.value(QStringLiteral("bandKnown"));
    if (!bandKnown.isBool())
        return QStringLiteral("the field bandKnown is missing or no true or false");
    confirmation.bandKnown = bandKnown.toBool();
    // A missing or non-text qsoDate gives empty text, which parses to an invalid date, so the
    // validity check below catches both.
    confirmation.qsoDate =
        QDate::fromString(object.value(QStringLiteral("qsoDate")).toString(), dateFormat);
    if (!confirmation.qsoDate.isValid())
        return QStringLiteral("the field qsoDate is missing or no date");
    return {};
}

// Marked noreturn so callers can use it as the end of a branch; every read failure goes through
// here and names the service and path.
[[noreturn]] void refuse(ReportForm form, const QString& path, const QString& reason) {
    throw Error(QStringLiteral("The list of unmatched %1 confirmations \"%2\" cannot be read: %3. "
                               "Download the confirmations again to have it written anew.")
                    .arg(ServiceName(form), path, reason));
}

} // namespace

QString ServiceName(ReportForm form) {
    // Any form other than Lotw is named eQSL, so a new form would be named eQSL here.
    return form == ReportForm::Lotw ? QStringLiteral("LoTW") : QStringLiteral("eQSL");
}

QString UnmatchedListFileName(ReportForm form) {
    return ServiceName(form) + QStringLiteral("ErrorList.txt");
}

QString KeptUnmatchedPath(ReportForm form) {
    return ProgramFile(ServiceName(form) + QStringLiteral("Unmatched.json"));
}

void KeepUnmatched(ReportForm form, const KeptUnmatched& kept) {
    const QString path = KeptUnmatchedPath(form);
    // With nothing to keep the file is removed, so HasKeptUnmatched turns false; a file that is
    // already gone is no error.
    if (kept.confirmations.isEmpty()) {
        if (QFile::exists(path) && !QFile::remove(path))
            throw Error(QStringLiteral("Cannot remove the list of unmatched %1 confirmations "
                                       "\"%2\". Check that the folder is writable.")
                            .arg(ServiceName(form), path));
        return;
    }
    // Tens of thousands of confirmations take a while to write: the window stays live.
    EventPump handleEvents;
    QJsonArray confirmations;
    for (const ReportQso& confirmation : kept.confirmations) {
        confirmations.append(toJson(confirmation));
        handleEvents();
    }
    const QJsonObject root{{QStringLiteral("version"), fileVersion},
                           {QStringLiteral("service"), ServiceName(form)},
                           {QStringLiteral("logSet"), kept.logSet},
                           {QStringLiteral("confirmations"), confirmations}};
    // QJsonObject orders its keys itself, so the file's key order does not follow the order given
    // above.
    const QByteArray bytes = QJsonDocument(root).toJson(QJsonDocument::Indented);
    // Written whole or not at all: a list cut short by a full disk would lose confirmations.
    QSaveFile file(path);
    // A short write counts as failure as well as a failed open or commit; on any of them commit
    // does not replace the old file, which stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Error(QStringLiteral("Cannot write the list of unmatched %1 confirmations \"%2\": "
                                   "%3. Check that the folder is writable and the disk not full.")
                        .arg(ServiceName(form), path, file.errorString()));
}

bool HasKeptUnmatched(ReportForm form) {
    return QFile::exists(KeptUnmatchedPath(form));
}

KeptUnmatched ReadKeptUnmatched(ReportForm form) {
    const QString path = KeptUnmatchedPath(form);
    QFile file(path);
    // No file gives an empty list, which callers cannot tell apart from a kept list with no
    // confirmations.
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        refuse(form, path, file.errorString());
    // Checked before readAll, so an oversized file is never loaded into memory.
    if (file.size() > maxFileBytes)
        refuse(form, path, QStringLiteral("it is far larger than any such list"));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        refuse(form, path, parseError.errorString());
    // A document whose top is no object gives an empty object here, whose missing version reads as
    // 0 and is refused below.
    const QJsonObject root = document.object();
    if (root.value(QStringLiteral("version")).toInt() != fileVersion ||
        root.value(QStringLiteral("service")).toString() != ServiceName(form))
        refuse(form, path,
               QStringLiteral("it is no list of %1 confirmations of this program's version")
                   .arg(ServiceName(form)));
    const QJsonValue logSet = root.value(QStringLiteral("logSet"));
    const QJsonValue entries = root.value(QStringLiteral("confirmations"));
    if (!logSet.isString() || !entries.isArray())
        refuse(form, path, QStringLiteral("its log set or its confirmations are missing"));
    KeptUnmatched kept{logSet.toString(), {}};
    // One bad entry refuses the whole file; entries are never skipped.
    for (const QJsonValue& entry : entries.toArray()) {
        ReportQso confirmation;
        if (const QString wrong = fromJson(entry, confirmation); !wrong.isEmpty())
            refuse(form, path, wrong);
        kept.confirmations.append(confirmation);
    }
    return kept;
}

void RemoveFromUnmatched(ReportForm form, const QList<ReportQso>& resolved) {
    KeptUnmatched kept = ReadKeptUnmatched(form);
    // Compares by ReportQso equality, so every kept entry equal to a resolved one goes, duplicates
    // included.
    kept.confirmations.removeIf(
        [&](const ReportQso& confirmation) { return resolved.contains(confirmation); });
    // When nothing is left this removes the kept file.
    KeepUnmatched(form, kept);
    // The JSON file is written first; if writing the text file then throws, the kept list already
    // lacks the resolved confirmations.
    WriteTextLines(ProgramFile(UnmatchedListFileName(form)), UnmatchedLines(kept.confirmations));
}

} // namespace qslsync
