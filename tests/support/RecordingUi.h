#pragma once

#include "services/WorkflowUi.h"

#include <QList>
#include <QStringList>
#include <functional>

namespace qslsync {

// A window for workflow tests: inputs are set by the test, and everything the workflow shows is
// recorded in order.
class RecordingUi : public WorkflowUi {
public:
    struct Message {
        MessageIcon icon;
        QString text;
    };

    // Inputs.
    LotwUploadInputs upload;
    DownloadInputs lotwDownload;
    DownloadInputs eqslDownload;
    CopyOptions copy;
    ClubLogAccount account;

    // What the workflow showed.
    QList<int> progress;
    QStringList captions;
    QString results[3];
    QList<Message> messages;
    QStringList clubLogInfo; // every line added, across openings
    int clubLogOpened = 0;
    int clubLogClosed = 0;
    QList<UploadCheckReport> uploadChecks;
    // The services whose unmatched confirmations the window was asked to show.
    QList<ReportForm> unmatchedShown;
    // Called while a message box would wait for the user.
    std::function<void(const Message&)> onMessage;
    // Every preview shown; answered by onPreview ("Apply" when it returns true), else cancelled.
    QList<ChangePreview> previews;
    std::function<bool(const ChangePreview&)> onPreview;

    QString result(ResultLabel label) const { return results[static_cast<int>(label)]; }
    QStringList messageTexts() const;

    void setProgress(int percent) override { progress.append(percent); }
    void setCaption(const QString& caption) override { captions.append(caption); }
    void setResult(ResultLabel label, const QString& text) override {
        results[static_cast<int>(label)] = text;
    }
    void showMessage(MessageIcon icon, const QString& text) override;
    LotwUploadInputs lotwUploadInputs() override { return upload; }
    DownloadInputs downloadInputs(SinceDate which) override {
        return which == SinceDate::Lotw ? lotwDownload : eqslDownload;
    }
    void setSinceDate(SinceDate which, const QDate& date) override {
        (which == SinceDate::Lotw ? lotwDownload : eqslDownload).since = date;
    }
    CopyOptions copyOptions() override { return copy; }
    ClubLogAccount clubLogAccount() override { return account; }
    void showUploadCheck(const UploadCheckReport& report) override { uploadChecks.append(report); }
    bool confirmPreview(const ChangePreview& preview) override {
        previews.append(preview);
        return onPreview && onPreview(preview);
    }
    void openClubLogInfo() override { ++clubLogOpened; }
    void addClubLogInfoLine(const QString& line) override { clubLogInfo.append(line); }
    void closeClubLogInfo() override { ++clubLogClosed; }
    void showUnmatched(ReportForm form) override { unmatchedShown.append(form); }
};

} // namespace qslsync
