#include "LotwReply.h"

#include "core/TextFiles.h"

#include <QHash>
#include <QRegularExpression>
#include <optional>

namespace qslsync {

namespace {

constexpr int reasonLines = 4;
constexpr int reasonLength = 400;

const QString maskText = QStringLiteral("****");

// Letters matched in either case, anything else as it stands: "[aA][mM][pP]".
QString eitherCase(const QString& text) {
    QString pattern;
    for (const QChar c : text)
        pattern += c.isLetter() ? QStringLiteral("[%1%2]").arg(c.toLower(), c.toUpper())
                                : QRegularExpression::escape(QString(c));
    return pattern;
}

// Finds the password as typed, HTML-escaped (by name, decimal or hexadecimal number, the escapes
// in any case) or percent-encoded (hexadecimal digits in either case, a blank also as "+"),
// each character in any of these forms.
QRegularExpression passwordForms(const QString& password) {
    static const QHash<char32_t, QString> names{{U'&', QStringLiteral("amp")},
                                                {U'<', QStringLiteral("lt")},
                                                {U'>', QStringLiteral("gt")},
                                                {U'"', QStringLiteral("quot")},
                                                {U'\'', QStringLiteral("apos")}};
    QString pattern;
    for (const char32_t c : password.toUcs4()) {
        const QString character = QString::fromUcs4(&c, 1);
        QStringList forms{QRegularExpression::escape(character),
                          QStringLiteral("&#0*%1;").arg(quint32(c)),
                          QStringLiteral("&#[xX]0*") + eitherCase(QString::number(quint32(c), 16)) +
                              QLatin1Char(';')};
        if (names.contains(c))
            forms << QLatin1Char('&') + eitherCase(names.value(c)) + QLatin1Char(';');
        QString percent;
        for (const char byte : character.toUtf8())
            percent += QLatin1Char('%') +
                       eitherCase(QStringLiteral("%1").arg(quint8(byte), 2, 16, QLatin1Char('0')));
        forms << percent;
        if (c == U' ')
            forms << QStringLiteral("\\+");
        pattern += QStringLiteral("(?:") + forms.join(QLatin1Char('|')) + QLatin1Char(')');
    }
    return QRegularExpression(pattern);
}

// Replaces every form of the password in the text.
class PasswordMask {
public:
    explicit PasswordMask(const QString& password) {
        if (!password.isEmpty())
            forms_ = passwordForms(password);
    }
    QString operator()(QString text) const {
        if (forms_)
            text.replace(*forms_, maskText);
        return text;
    }

private:
    std::optional<QRegularExpression> forms_;
};

QString commentValue(const QString& reply, const QString& tag) {
    const QRegularExpression comment(QStringLiteral("<!--\\s*\\.%1\\.\\s*(.*?)\\s*-->").arg(tag),
                                     QRegularExpression::CaseInsensitiveOption |
                                         QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = comment.match(reply);
    return match.hasMatch() ? match.captured(1) : QString();
}

// The first lines a reader would see: no comments, scripts, styles or tags, no blank lines.
// Reading the page's escapes may bring out the password, so it is masked again before anything
// is cut.
QString firstLinesAsText(const QString& reply, const PasswordMask& mask) {
    QString text = reply;
    text.remove(QRegularExpression(QStringLiteral("<!--.*?-->|<(script|style)\\b.*?</\\1\\s*>"),
                                   QRegularExpression::CaseInsensitiveOption |
                                       QRegularExpression::DotMatchesEverythingOption));
    text.replace(QRegularExpression(QStringLiteral("<[^>]*>")), QStringLiteral("\n"));
    text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    text = mask(text);
    QStringList lines;
    for (const QString& line : SplitLines(text)) {
        const QString simplified = line.simplified();
        if (!simplified.isEmpty())
            lines.append(simplified);
        if (lines.size() == reasonLines)
            break;
    }
    QString result = lines.join(QLatin1Char('\n'));
    if (result.size() > reasonLength)
        result = result.left(reasonLength) + QStringLiteral("…");
    return result;
}

} // namespace

LotwVerdict JudgeLotwReply(const QString& reply, const QString& password) {
    const QString verdict = commentValue(reply, QStringLiteral("UPL")).toLower();
    LotwVerdict result;
    // Compatibility: a reply without a verdict is judged by its heading, as it always was.
    if (verdict.isEmpty())
        result.accepted = reply.contains(QLatin1String("Logbook File Upload"));
    else
        result.accepted = verdict == QLatin1String("accepted");
    if (result.accepted)
        return result;

    // Masked before anything is cut from it, so no part of the password can survive a cut.
    const PasswordMask mask(password);
    const QString masked = mask(reply);
    result.reason = commentValue(masked, QStringLiteral("UPLMESSAGE")).simplified();
    if (result.reason.isEmpty())
        result.reason = firstLinesAsText(masked, mask);
    if (result.reason.isEmpty())
        result.reason = QStringLiteral("LoTW sent an empty reply");
    return result;
}

} // namespace qslsync
