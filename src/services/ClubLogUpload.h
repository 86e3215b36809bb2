#pragma once

#include <QString>

namespace qslsync {

struct WorkflowContext;

// The info window's only line when Club Log accepted the upload; any other line tells of a
// failure.
inline QString ClubLogUploadOkLine() {
    return QStringLiteral("Upload to Clublog OK.");
}

// The Club Log step of a LoTW upload: posts the exported ADIF file and reports in the info window.
void RunClubLogStepOfLotw(WorkflowContext& context, const QString& adifPath);
// The "Upload ADIF" button: posts a file the user picked (empty when the dialog was cancelled).
void RunClubLogOnDemand(WorkflowContext& context, const QString& path);

} // namespace qslsync
