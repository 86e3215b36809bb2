/*
 * Reads the main window's saved control values from the entries of its lotw.ini section, and finds
 * the saved Club Log password. fromEntries starts from the struct's defaults and overwrites a
 * field only when its entry is present, and for check boxes only when the entry reads as True or
 * False. ReadClubLogPassword prefers a plain-text entry of the section and otherwise asks the
 * current credential store.
 */
#include "SavedControls.h"

#include "CredentialStore.h"

namespace qslsync {

namespace {

// "True" or "False" in any letter case; anything else is no value.
std::optional<bool> checkedOf(const QString& text) {
    // So true, TRUE and True all mean checked; 1 or yes is no value.
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    return std::nullopt;
}

} // namespace

SavedControls SavedControls::fromEntries(const IniEntries& entries) {
    SavedControls saved;
    // A text entry is taken as stored, untrimmed and even when empty, as long as the entry exists.
    const auto text = [&entries](const char* entry, QString& value) {
        if (const auto stored = IniValue(entries, QLatin1String(entry)))
            value = *stored;
    };
    // A present but unreadable entry such as yes keeps the default through value_or.
    const auto checked = [&entries](const char* entry, bool& value) {
        if (const auto stored = IniValue(entries, QLatin1String(entry)))
            value = checkedOf(*stored).value_or(value);
    };
    text("edLocation.Text", saved.location);
    // Unlike the other texts, the page name is trimmed; a missing entry leaves page as nullopt.
    if (const auto page = IniValue(entries, QStringLiteral("RzPageControl1.ActivePage")))
        saved.page = page->trimmed();
    text("callsign.Text", saved.clubLogCallsign);
    checked("cbClublog.Checked", saved.clubLogWithLotw);
    checked("cbKeep.Checked", saved.keepFiles);
    text("clublogemail.Text", saved.clubLogEmail);
    checked("cbCNTY.Checked", saved.copyCounty);
    checked("cbUpdateIOTA.Checked", saved.copyIota);
    checked("cbUpdateloc.Checked", saved.copyGrid);
    checked("cbUpdatestate.Checked", saved.copyState);
    checked("cbPreviewUpload.Checked", saved.previewUpload);
    checked("cbPreviewLoTW.Checked", saved.previewLotwDownload);
    checked("cbPreviewEQSL.Checked", saved.previewEqslDownload);
    checked("cbModeGroupLoTW.Checked", saved.modeGroupLotwDownload);
    checked("cbModeGroupeQSL.Checked", saved.modeGroupEqslDownload);
    text("cmbCNTY.Text", saved.countyField);
    return saved;
}

SavedPassword ReadClubLogPassword(const IniEntries& entries) {
    // A plain entry wins even when it is empty; inFile is set and the store is never read.
    if (const auto plain = IniValue(entries, plainPasswordEntry))
        return {*plain, true, false};
    const CredentialStore::ReadResult kept =
        CredentialStore::current().read(clubLogPasswordCredential);
    SavedPassword saved;
    // Unavailable and not found both leave the password empty. Only Unavailable is flagged, so
    // callers can tell a missing password from a store that cannot be reached.
    saved.storeUnavailable = kept.status == CredentialStore::Status::Unavailable;
    if (kept.status == CredentialStore::Status::Found)
        saved.password = kept.secret;
    return saved;
}

} // namespace qslsync
