#include "TextEditor.h"

#include "AppPaths.h"
#include "TextFiles.h"

#include <QDir>
#include <QProcess>
#include <utility>

namespace qslsync {

namespace {

TextEditorOpener& textEditorOpener() {
    static TextEditorOpener opener;
    return opener;
}

} // namespace

void ShowListInTextEditor(const QStringList& lines, const QString& fileName) {
    if (lines.isEmpty())
        return;
    const QString path = ProgramFile(fileName);
    WriteTextLines(path, lines);
    OpenInTextEditor(QDir::toNativeSeparators(path));
}

void OpenInTextEditor(const QString& path) {
    if (const auto& opener = textEditorOpener()) {
        opener(path);
        return;
    }
    // The path is one argument, never parsed by a shell. Whether the editor starts is not
    // reported: the file is written already and can be opened by hand.
#ifdef Q_OS_WIN
    QProcess::startDetached(QStringLiteral("notepad.exe"), {path});
#else
    QProcess::startDetached(QStringLiteral("xdg-open"), {path});
#endif
}

TextEditorOpener SetTextEditorOpener(TextEditorOpener opener) {
    return std::exchange(textEditorOpener(), std::move(opener));
}

} // namespace qslsync
