#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace qslsync {

// Waits the given milliseconds while the event loop runs (repaints, timer ticks); handles
// pending events at least once, also for 0 ms. Safe across the wrap of the tick count.
void Delay(std::uint32_t milliseconds);

// Starts the program with these arguments (never through a shell) and waits for its end
// without handling window events. False at once when it cannot be started. With output, what
// the program prints (standard output and error, merged) is collected there instead of being
// passed on.
bool RunAndWait(const QString& program, const QStringList& arguments, QByteArray* output = nullptr);
// The exit code of the last RunAndWait, for messages.
int LastExitCode();

// Four clicks on the host logger's log selector, a second apart, so it re-reads its log.
void RefreshHostLog();

// Writes the lines next to the executable (ANSI, CR LF after each) and opens the file in the
// text editor; nothing for an empty list. Throws Error naming the file when it cannot be written.
void ShowErrorList(const QStringList& lines, const QString& fileName);

// Opens the text file in the text editor (notepad.exe on Windows, the desktop's program for
// text elsewhere), without waiting.
void OpenInNotepad(const QString& path);
// Tests see what would be opened instead of starting an editor.
void SetTextEditorOpener(std::function<void(const QString&)> opener);

} // namespace qslsync
