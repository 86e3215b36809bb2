#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qslsync {

class EventPump;

// Text as the host logger's world writes it: the system ANSI code page (the locale's encoding
// off Windows) unless a byte-order mark names UTF-8 or UTF-16; lines end in CR LF, LF or CR.
QString DecodeText(const QByteArray& bytes);
QByteArray EncodeAnsi(const QString& text);
// With handleEvents, window events are handled while a long text is split, so a report of
// hundreds of thousands of lines does not freeze the window.
QStringList SplitLines(const QString& text, EventPump* handleEvents = nullptr);

// Throws Error naming the file when it cannot be read.
QStringList ReadTextLines(const QString& path, EventPump* handleEvents = nullptr);
// Writes each line followed by CR LF in the ANSI code page, no byte-order mark, replacing the
// file. Throws Error naming the file when it cannot be written whole.
void WriteTextLines(const QString& path, const QStringList& lines);

} // namespace qslsync
