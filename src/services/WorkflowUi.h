#pragma once

#include "UploadCheckReport.h"
#include "adif/ReportQso.h"
#include "hostlog/Journal.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace qslsync {

enum class MessageIcon { None, Information, Warning, Error };
enum class ResultLabel { LotwUpload, LotwDownload, Eqsl };
enum class SinceDate { Lotw, Eqsl };

struct LotwUploadInputs {
    QString trustedQslPath;
    QString location;
    bool keepFiles = false;
    bool clubLogWithLotw = false;
    bool preview = false; // "Preview changes first"
};

struct DownloadInputs {
    QDate since;
    bool interval = false;
    QDate intervalStart;
    QDate intervalEnd;
    bool preview = false; // "Preview changes first"
    // "Match within the mode group when the exact mode finds nothing"
    bool matchWithinModeGroup = false;
};

// What a run would change, shown before anything is written: every change (QSO, log, field,
// old and new value) and the confirmations that matched no QSO.
struct ChangePreview {
    QString workflow;
    QList<JournalChange> changes;
    QStringList unmatched;
};

// What a LoTW confirmation copies into the log; read anew for every row.
struct CopyOptions {
    bool grid = false;
    bool state = false;
    bool iota = false;
    bool county = false;
    QString countyField;
};

struct ClubLogAccount {
    QString email;
    QString password;
    QString callsign;
};

// The window as the workflows see it: the main window implements it, tests replace it.
class WorkflowUi {
public:
    virtual ~WorkflowUi() = default;

    virtual void setProgress(int percent) = 0;
    virtual void setCaption(const QString& caption) = 0;
    // Shown in red on the tab's result label.
    virtual void setResult(ResultLabel label, const QString& text) = 0;
    // A message box with an OK button; waits for the user.
    virtual void showMessage(MessageIcon icon, const QString& text) = 0;

    virtual LotwUploadInputs lotwUploadInputs() = 0;
    virtual DownloadInputs downloadInputs(SinceDate which) = 0;
    virtual void setSinceDate(SinceDate which, const QDate& date) = 0;
    virtual CopyOptions copyOptions() = 0;
    virtual ClubLogAccount clubLogAccount() = 0;

    // The "Preview" window: true for "Apply", false for "Cancel". Without a window to ask, the
    // preview is cancelled and nothing is written.
    virtual bool confirmPreview(const ChangePreview& preview) {
        Q_UNUSED(preview);
        return false;
    }

    // What a check that LoTW received the uploads found (services/UploadCheck.h). Without a
    // window of its own for it, it is a message.
    virtual void showUploadCheck(const UploadCheckReport& report) {
        showMessage(report.ran() ? MessageIcon::Information : MessageIcon::Warning,
                    report.lines().join(QLatin1Char('\n')));
    }
    // The window "Unmatched confirmations" for the list of the service's unmatched
    // confirmations that the download has just kept (UnmatchedList.h); it opens once the run has
    // ended. Without a window nothing opens: the list file holds them.
    virtual void showUnmatched(ReportForm form) { Q_UNUSED(form); }

    // The Club Log info window.
    virtual void openClubLogInfo() = 0;
    virtual void addClubLogInfoLine(const QString& line) = 0;
    virtual void closeClubLogInfo() = 0;
};

} // namespace qslsync
