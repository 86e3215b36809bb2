#pragma once

#include <QWidget>

class QPlainTextEdit;

namespace qslsync {

// The small always-on-top window that reports a Club Log upload. Hidden except while a report
// is shown; the main window keeps its position in lotw.ini along with its own state.
class ClubLogInfoWindow : public QWidget {
    Q_OBJECT
public:
    explicit ClubLogInfoWindow(QWidget* parent = nullptr);

    // Clears the text and brings the window to the front.
    void openReport();
    // One line; a text holding line breaks shows as several lines.
    void addLine(const QString& line);
    void closeReport();

private:
    QPlainTextEdit* report; // "mClublog"
};

} // namespace qslsync
