#pragma once

#include <QColor>
#include <QLabel>

namespace qslsync {

// The picture of a service on its tab: a rounded badge with the service's name, drawn by the
// program itself. A click on it is reported by clicked().
class ServiceBadge : public QLabel {
    Q_OBJECT
public:
    ServiceBadge(const QString& name, const QString& subtitle, const QColor& colour,
                 QWidget* parent = nullptr);

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString subtitle_;
    QColor colour_;
};

} // namespace qslsync
