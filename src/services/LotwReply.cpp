#include "LotwReply.h"

#include "hostlog/TextFiles.h"

#include <QRegularExpression>

namespace qslsync {

namespace {

constexpr int ReasonLines = 4;
constexpr int ReasonLength = 400;

QString commentValue(const QString& reply, const QString& tag) {
    const QRegularExpression comment(QStringLiteral("<!--\\s*\\.%1\\.\\s*(.*?)\\s*-->").arg(tag),
                                     QRegularExpression::CaseInsensitiveOption |
                                         QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = comment.match(reply);
    return match.hasMatch() ? match.captured(1) : QString();
}

// The first lines a reader would see: no comments, scripts, styles or tags, no blank lines.
QString firstLinesAsText(const QString& reply) {
    QString text = reply;
    text.remove(QRegularExpression(QStringLiteral("<!--.*?-->|<(script|style)\\b.*?</\\1\\s*>"),
                                   QRegularExpression::CaseInsensitiveOption |
                                       QRegularExpression::DotMatchesEverythingOption));
    text.replace(QRegularExpression(QStringLiteral("<[^>]*>")), QStringLiteral("\n"));
    text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    QStringList lines;
    for (const QString& line : SplitLines(text)) {
        const QString simplified = line.simplified();
        if (!simplified.isEmpty())
            lines.append(simplified);
        if (lines.size() == ReasonLines)
            break;
    }
    QString result = lines.join(QLatin1Char('\n'));
    if (result.size() > ReasonLength)
        result = result.left(ReasonLength) + QStringLiteral("…");
    return result;
}

} // namespace

LotwVerdict JudgeLotwReply(const QString& reply, const QString& password) {
    const QString verdict = commentValue(reply, QStringLiteral("UPL")).toLower();
    LotwVerdict result;
    if (verdict.isEmpty())
        result.accepted = reply.contains(QLatin1String("Logbook File Upload"));
    else
        result.accepted = verdict == QLatin1String("accepted");
    if (result.accepted)
        return result;

    // Masked before anything is cut from it, so no part of the password can survive a cut.
    QString masked = reply;
    if (!password.isEmpty())
        masked.replace(password, QStringLiteral("****"));
    result.reason = commentValue(masked, QStringLiteral("UPLMESSAGE")).simplified();
    if (result.reason.isEmpty())
        result.reason = firstLinesAsText(masked);
    if (result.reason.isEmpty())
        result.reason = QStringLiteral("LoTW sent an empty reply");
    return result;
}

} // namespace qslsync
