#pragma once

#include "services/WorkflowUi.h"

#include <QDate>
#include <QString>
#include <cstdint>

namespace qslsync {

class ConsoleOutput;
struct HostConfig;

// The window as a run from the command line has it. Every message becomes one line
// "SOURCE: KIND: text" (the workflow's name, or the program's before and after them); info and
// progress go to standard output, warnings and errors to standard error. Nothing waits for an
// answer. The inputs are those a press of the window's button would use.
class ConsoleUi : public WorkflowUi {
public:
    // What the window's controls would hold.
    struct Inputs {
        LotwUploadInputs upload;
        QDate lotwSince;
        QDate eqslSince;
        bool lotwModeGroup = false;
        bool eqslModeGroup = false;
        CopyOptions copy;
        ClubLogAccount account;
    };

    // config gives the current log's name, which the window shows as its caption.
    ConsoleUi(ConsoleOutput& output, const HostConfig& config, const Inputs& inputs);

    // The lines from now on are the workflow's, and it has not failed yet.
    void beginWorkflow(const QString& name);
    // True when the workflow showed a warning or an error since it began, or a Club Log report
    // other than an accepted upload.
    bool failed() const { return failed_; }

    void info(const QString& text);
    void warning(const QString& text);
    // Also marks the workflow as failed.
    void error(const QString& text);

    // WorkflowUi
    void setProgress(int percent) override;
    void setCaption(const QString& caption) override;
    void setResult(ResultLabel label, const QString& text) override;
    void showMessage(MessageIcon icon, const QString& text) override;
    LotwUploadInputs lotwUploadInputs() override { return inputs_.upload; }
    DownloadInputs downloadInputs(SinceDate which) override;
    void setSinceDate(SinceDate which, const QDate& date) override;
    CopyOptions copyOptions() override { return inputs_.copy; }
    ClubLogAccount clubLogAccount() override { return inputs_.account; }
    // Nobody is there to answer: the changes are applied as without a preview, and said so.
    bool confirmPreview(const ChangePreview& preview) override;
    void openClubLogInfo() override {}
    void addClubLogInfoLine(const QString& line) override;
    void closeClubLogInfo() override {}

private:
    void write(const QString& kind, const QString& text);

    ConsoleOutput& output_;
    const HostConfig& config_;
    Inputs inputs_;
    QString source_;
    bool failed_ = false;
    std::uint32_t lastProgressTick_ = 0;
    int lastProgress_ = 0;
};

} // namespace qslsync
