#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace qslsync {

// Writes the lines next to the executable (ANSI, CR LF after each) and opens the file in the
// text editor; nothing for an empty list. Throws Error naming the file when it cannot be written.
void ShowListInTextEditor(const QStringList& lines, const QString& fileName);

// Opens the text file in the text editor (notepad.exe on Windows, the desktop's program for
// text elsewhere), without waiting.
void OpenInTextEditor(const QString& path);
// Tests see what would be opened instead of starting an editor; an empty opener puts the editor
// back. Returns the opener replaced.
using TextEditorOpener = std::function<void(const QString& path)>;
TextEditorOpener SetTextEditorOpener(TextEditorOpener opener);

} // namespace qslsync
