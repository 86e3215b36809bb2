#pragma once

#include <QString>

namespace qslsync {

// The shell folder of the user's application data (CSIDL_APPDATA).
constexpr int csidlAppData = 26;

// The path of a shell folder given by its CSIDL number, created when missing, without a trailing
// separator; empty on failure. Off Windows only CSIDL_APPDATA is known: the user's data folder.
QString SpecialFolderPath(int csidl);

} // namespace qslsync
