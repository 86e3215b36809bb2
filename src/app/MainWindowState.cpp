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

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTabWidget>

namespace qslsync {

namespace {

const QString stateSection = QStringLiteral("TfrmMain");
const QString clubLogStateSection = QStringLiteral("TfrmClublog");
const QString passwordEntry = QStringLiteral("password.Text");
const QString passwordCredential = QStringLiteral("Club Log password");
const QString pageEntry = QStringLiteral("RzPageControl1.ActivePage");

QString checkedText(const QCheckBox* box) {
    return box->isChecked() ? QStringLiteral("True") : QStringLiteral("False");
}

void applyChecked(QCheckBox* box, const QString& text) {
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        box->setChecked(true);
    else if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        box->setChecked(false);
}

} // namespace

void MainWindow::restoreWindowState() {
    IniEntries entries;
    try {
        entries = ReadIniSection(LotwIniPath(), stateSection);
        clubLogInfoState_ = ReadIniSection(LotwIniPath(), clubLogStateSection);
    } catch (const Error& error) {
        tellStateFileProblem(error);
    }
    RestoreWindowPosition(entries, *this);
    if (clubLogInfo_)
        RestoreWindowPosition(clubLogInfoState_, *clubLogInfo_);

    const auto value = [&entries](const QString& key) { return IniValue(entries, key); };
    if (const auto text = value(QStringLiteral("edLocation.Text")))
        stationLocation->setEditText(*text);
    if (const auto page = value(pageEntry))
        if (auto* tab = tabs->findChild<QWidget*>(page->trimmed());
            tab && tabs->indexOf(tab) >= 0) {
            // Not a click on the tabs: the progress bar keeps its position.
            const QSignalBlocker quiet(tabs);
            tabs->setCurrentWidget(tab);
        }
    if (const auto text = value(QStringLiteral("callsign.Text")))
        clubLogCallsign->setText(*text);
    const std::pair<const char*, QCheckBox*> boxes[] = {
        {"cbClublog.Checked", clubLogWithLotw}, {"cbKeep.Checked", keepWorkingFiles},
        {"cbCNTY.Checked", copyCounty},         {"cbUpdateIOTA.Checked", copyIota},
        {"cbUpdateloc.Checked", copyGrid},      {"cbUpdatestate.Checked", copyState}};
    for (const auto& [entry, box] : boxes)
        if (const auto text = value(QLatin1String(entry)))
            applyChecked(box, *text);
    if (const auto text = value(QStringLiteral("clublogemail.Text")))
        clubLogEmail->setText(*text);
    if (const auto text = value(QStringLiteral("cmbCNTY.Text")))
        countyField->setEditText(*text);

    restoreClubLogPassword(entries);
}

// A password written in plain text by an earlier version moves into the credential store and
// out of the file.
void MainWindow::restoreClubLogPassword(const IniEntries& state) {
    CredentialStore& store = CredentialStore::current();
    if (const auto plainFromFile = IniValue(state, passwordEntry)) {
        clubLogPassword->setText(*plainFromFile);
        const bool moved = plainFromFile->isEmpty()
                               ? store.remove(passwordCredential)
                               : store.write(passwordCredential, *plainFromFile);
        credentialStoreMissing_ = !moved;
        if (moved) {
            IniEntries rest = state;
            rest.removeIf([](const auto& entry) {
                return entry.first.compare(passwordEntry, Qt::CaseInsensitive) == 0;
            });
            writeStateSections({{stateSection, rest}});
        }
    } else {
        const CredentialStore::ReadResult kept = store.read(passwordCredential);
        credentialStoreMissing_ = kept.status == CredentialStore::Status::Unavailable;
        if (kept.status == CredentialStore::Status::Found)
            clubLogPassword->setText(kept.secret);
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
        QList<IniSection> sections{{stateSection, entries}};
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
        store.remove(passwordCredential);
    else
        store.write(passwordCredential, clubLogPassword->text());
}

} // namespace qslsync
