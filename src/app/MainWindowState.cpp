// The main window's state in lotw.ini: its position and the values of the controls the user
// expects to find again, in the section [TfrmMain], and the Club Log info window's position in
// [TfrmClublog]. The Club Log password is kept in the credential store instead, never in the
// file.
#include "ClubLogInfoWindow.h"
#include "ErrorBox.h"
#include "MainWindow.h"
#include "WindowPosition.h"
#include "core/Error.h"
#include "services/CredentialStore.h"
#include "services/SavedControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTabWidget>

namespace qslsync {

namespace {

const QString clubLogStateSection = QStringLiteral("TfrmClublog");
const QString pageEntry = QStringLiteral("RzPageControl1.ActivePage");

QString checkedText(const QCheckBox* box) {
    return box->isChecked() ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

void MainWindow::restoreWindowState() {
    IniEntries entries;
    try {
        entries = ReadIniSection(LotwIniPath(), mainWindowStateSection);
        clubLogInfoState_ = ReadIniSection(LotwIniPath(), clubLogStateSection);
    } catch (const Error& error) {
        tellStateFileProblem(error);
    }
    RestoreWindowPosition(entries, *this);
    if (clubLogInfo_)
        RestoreWindowPosition(clubLogInfoState_, *clubLogInfo_);

    const SavedControls saved = SavedControls::fromEntries(entries);
    stationLocation->setEditText(saved.location);
    if (saved.page)
        if (auto* tab = tabs->findChild<QWidget*>(*saved.page); tab && tabs->indexOf(tab) >= 0) {
            // Not a click on the tabs: the progress bar keeps its position.
            const QSignalBlocker quiet(tabs);
            tabs->setCurrentWidget(tab);
        }
    clubLogCallsign->setText(saved.clubLogCallsign);
    clubLogWithLotw->setChecked(saved.clubLogWithLotw);
    keepWorkingFiles->setChecked(saved.keepFiles);
    clubLogEmail->setText(saved.clubLogEmail);
    copyCounty->setChecked(saved.copyCounty);
    copyIota->setChecked(saved.copyIota);
    copyGrid->setChecked(saved.copyGrid);
    copyState->setChecked(saved.copyState);
    countyField->setEditText(saved.countyField);
    lotwUploadPreview->setChecked(saved.previewUpload);
    lotwDownloadPreview->setChecked(saved.previewLotwDownload);
    eqslPreview->setChecked(saved.previewEqslDownload);
    lotwModeGroup->setChecked(saved.modeGroupLotwDownload);
    eqslModeGroup->setChecked(saved.modeGroupEqslDownload);

    restoreClubLogPassword(entries);
}

// A password written in plain text by an earlier version moves into the credential store and
// out of the file.
void MainWindow::restoreClubLogPassword(const IniEntries& state) {
    const SavedPassword saved = ReadClubLogPassword(state);
    clubLogPassword->setText(saved.password);
    credentialStoreMissing_ = saved.storeUnavailable;
    if (saved.inFile) {
        CredentialStore& store = CredentialStore::current();
        const bool moved = saved.password.isEmpty()
                               ? store.remove(clubLogPasswordCredential)
                               : store.write(clubLogPasswordCredential, saved.password);
        credentialStoreMissing_ = !moved;
        if (moved) {
            IniEntries rest = state;
            rest.removeIf([](const auto& entry) {
                return entry.first.compare(plainPasswordEntry, Qt::CaseInsensitive) == 0;
            });
            writeStateSections({{mainWindowStateSection, rest}});
        }
    }
    if (credentialStoreMissing_) {
        const QString note = QStringLiteral("No credential store is available: the Club Log "
                                            "password is kept only until the program ends.");
        clubLogPassword->setToolTip(note);
        clubLogPasswordLabel->setToolTip(note);
        if (!clubLogPassword->text().isEmpty())
            notePasswordNotKept();
    }
}

// Told once, when there is a password to lose, without a box that waits for an answer.
void MainWindow::notePasswordNotKept() {
    if (!credentialStoreMissing_ || toldPasswordNotKept_)
        return;
    toldPasswordNotKept_ = true;
    statusBar->showMessage(QStringLiteral("The Club Log password will not be remembered after "
                                          "this run (no credential store)."),
                           30000);
}

void MainWindow::saveWindowState() {
    RunGuarded(this, [this] { saveClubLogPassword(); });
    RunGuarded(this, [this] {
        IniEntries entries;
        AppendWindowPosition(entries, *this);
        entries.append({QStringLiteral("edLocation.Text"), stationLocation->currentText()});
        entries.append({pageEntry, tabs->currentWidget()->objectName()});
        entries.append({QStringLiteral("callsign.Text"), clubLogCallsign->text()});
        entries.append({QStringLiteral("cbClublog.Checked"), checkedText(clubLogWithLotw)});
        entries.append({QStringLiteral("cbKeep.Checked"), checkedText(keepWorkingFiles)});
        entries.append({QStringLiteral("clublogemail.Text"), clubLogEmail->text()});
        entries.append({QStringLiteral("cbCNTY.Checked"), checkedText(copyCounty)});
        entries.append({QStringLiteral("cbUpdateIOTA.Checked"), checkedText(copyIota)});
        entries.append({QStringLiteral("cbUpdateloc.Checked"), checkedText(copyGrid)});
        entries.append({QStringLiteral("cbUpdatestate.Checked"), checkedText(copyState)});
        entries.append({QStringLiteral("cmbCNTY.Text"), countyField->currentText()});
        entries.append({QStringLiteral("cbPreviewUpload.Checked"), checkedText(lotwUploadPreview)});
        entries.append({QStringLiteral("cbPreviewLoTW.Checked"), checkedText(lotwDownloadPreview)});
        entries.append({QStringLiteral("cbPreviewEQSL.Checked"), checkedText(eqslPreview)});
        entries.append({QStringLiteral("cbModeGroupLoTW.Checked"), checkedText(lotwModeGroup)});
        entries.append({QStringLiteral("cbModeGroupeQSL.Checked"), checkedText(eqslModeGroup)});
        QList<IniSection> sections{{mainWindowStateSection, entries}};
        if (clubLogInfo_) {
            IniEntries position;
            AppendWindowPosition(position, *clubLogInfo_);
            sections.append({clubLogStateSection, position});
        }
        writeStateSections(sections);
    });
}

void MainWindow::writeStateSections(const QList<IniSection>& sections) {
    try {
        WriteIniSections(LotwIniPath(), sections);
    } catch (const Error& error) {
        tellStateFileProblem(error);
    }
}

// The file is read at the first showing and written at the close (by one reader and writer for
// both windows): one box a run is enough to say what is wrong with it.
void MainWindow::tellStateFileProblem(const Error& error) {
    if (stateFileProblemTold_)
        return;
    stateFileProblemTold_ = true;
    ShowErrorBox(this, error.message());
}

void MainWindow::saveClubLogPassword() {
    if (credentialStoreMissing_)
        return;
    CredentialStore& store = CredentialStore::current();
    if (clubLogPassword->text().isEmpty())
        store.remove(clubLogPasswordCredential);
    else
        store.write(clubLogPasswordCredential, clubLogPassword->text());
}

} // namespace qslsync
