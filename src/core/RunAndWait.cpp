#include "RunAndWait.h"

#include "WaitPoint.h"

#include <QProcess>

namespace qslsync {

ProgramRun RunAndWait(const QString& program, const QStringList& arguments, ProgramOutput output) {
    BeforeWaiting();
    const bool collected = output == ProgramOutput::Collected;
    QProcess process;
    // The program's output goes where ours goes, or is read while it runs, and it reads no
    // input from us, so it can neither fill a pipe nor wait for a line that never comes.
    process.setProcessChannelMode(collected ? QProcess::MergedChannels
                                            : QProcess::ForwardedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    ProgramRun run;
    if (!process.waitForStarted(-1))
        return run;
    run.started = true;
    // Blocks without handling window events until the program has ended.
    process.waitForFinished(-1);
    if (collected)
        run.output = process.readAll();
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

} // namespace qslsync
