#pragma once

#include "LotwIni.h"

#include <QDate>
#include <QString>
#include <optional>

namespace qslsync {

// lotw.ini's section for the main window, and the credential store's key for the Club Log
// password.
inline const QString mainWindowStateSection = QStringLiteral("TfrmMain");
inline const QString clubLogPasswordCredential = QStringLiteral("Club Log password");
// The entry in which an earlier version kept the Club Log password in plain text.
inline const QString plainPasswordEntry = QStringLiteral("password.Text");

// The since date of a download while the host logger keeps none.
inline const QDate initialSinceDate{2023, 1, 13};

// The values of the main window's controls that outlast a run, as they are stored in the
// window's section of lotw.ini. The window restores its controls from them at its first showing,
// and a run from the command line uses them as a press of the window's button would, so the two
// never disagree. A value that is missing, or that cannot be read, keeps the control's first
// value.
struct SavedControls {
    QString location = QStringLiteral("edLocation");
    // The object name of the tab in view; none when not stored.
    std::optional<QString> page;
    QString clubLogCallsign;
    bool clubLogWithLotw = false;
    bool keepFiles = false;
    QString clubLogEmail;
    bool copyCounty = false;
    bool copyIota = false;
    bool copyGrid = false;
    bool copyState = false;
    QString countyField = QStringLiteral("cmbCNTY");
    // "Preview changes first" of the three tabs; only the window previews.
    bool previewUpload = false;
    bool previewLotwDownload = false;
    bool previewEqslDownload = false;
    // "Match within the mode group when the exact mode finds nothing" of the two download tabs.
    bool modeGroupLotwDownload = false;
    bool modeGroupEqslDownload = false;

    // From the entries of the window's section (ReadIniSection with mainWindowStateSection).
    static SavedControls fromEntries(const IniEntries& entries);
};

// The Club Log password as the window finds it at its first showing.
struct SavedPassword {
    QString password;
    // True when it came from a plain entry of the file, which the window then moves into the
    // credential store; the store is not asked then.
    bool inFile = false;
    // True when the credential store could not be reached.
    bool storeUnavailable = false;
};

// The plain entry of the window's section when there is one, else the credential store's.
SavedPassword ReadClubLogPassword(const IniEntries& entries);

} // namespace qslsync
