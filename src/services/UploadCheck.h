#pragma once

#include "TrustedQslSignedFile.h"
#include "UploadCheckReport.h"

#include <QDateTime>
#include <QList>
#include <QVariantList>

namespace qslsync {

struct WorkflowContext;

// LoTW queues an upload and processes it later, and now and then loses one after queueing it.
// So every upload that marked QSOs as sent is recorded in the journal, and the check asks LoTW
// which QSOs it has received since the oldest upload not yet verified, for the current log's
// LoTW account, and records each QSO found. An upload still missing QSOs overdueHours after it
// was sent can be sent again: its missing QSOs are marked as not sent, as a run of the journal.

// Records the upload of these QSOs (the primary keys of the current log's table, and each QSO as
// exported) by the run runId, sent at sentUtc to the current log's LoTW account. When the journal
// cannot take it, says so once: the upload stands, only its check is lost.
void RecordLotwUpload(WorkflowContext& context, qint64 runId, const QDateTime& sentUtc,
                      const QVariantList& keys, const QList<QsoIdentity>& qsos);

// Still missing QSOs this long after it was sent, an upload is overdue.
bool IsOverdue(const LotwUploadRecord& upload, const QDateTime& nowUtc);

enum class UploadCheckStart {
    // After a LoTW download: nothing is asked or shown while no upload waits for a check.
    AfterDownload,
    // "Check uploads": says so also when there is nothing to check.
    OnDemand,
};

// One request to LoTW; shows the report through the window (WorkflowUi::showUploadCheck) and
// gives it. Never throws: a check that cannot run says why in its report and verifies nothing.
UploadCheckReport CheckLotwUploads(WorkflowContext& context, UploadCheckStart start);

// "Send again" for an overdue upload: clears the sent flag of exactly its QSOs LoTW does not
// hold, as a run of the journal (so it can be undone), so that the next upload includes them.
// Says what was done. Throws Error when the journal or the log cannot be written.
void SendUploadAgain(WorkflowContext& context, const LotwUploadRecord& upload);

} // namespace qslsync
