/*
 * Splits a byte text in tag form into records by walking from each "<" to its ">", reading the
 * name and the length inside, and taking exactly that many bytes after the ">" as the value.
 * Fields gather in one hash until "<EOR>" appends it or "<EOH>" drops it.
 */
#include "TagRecords.h"

namespace qslsync {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

QList<TagRecord> ReadTagRecords(QByteArrayView text) {
    QList<TagRecord> records;
    TagRecord fields;
    qsizetype pos = 0;
    while ((pos = text.indexOf('<', pos)) >= 0) {
        const qsizetype close = text.indexOf('>', pos + 1);
        if (close < 0)
            break;
        const QByteArrayView tag = text.sliced(pos + 1, close - pos - 1);
        pos = close + 1;
        const qsizetype colon = tag.indexOf(':');
        const QString name =
            QString::fromLatin1(colon < 0 ? tag : tag.first(colon)).trimmed().toUpper();
        if (colon < 0) {
            if (name == QLatin1String("EOR") && !fields.isEmpty())
                records.append(fields);
            if (name == QLatin1String("EOR") || name == QLatin1String("EOH"))
                fields.clear();
            continue;
        }
        // The length, up to the type's colon if there is one.
        qsizetype length = 0;
        qsizetype digit = colon + 1;
        // Digits stop adding once length reaches the text's size, so a huge length cannot
        // overflow; it is clamped below anyway. For "<CALL:4>K1AB" the name is CALL and the length
        // 4.
        for (; digit < tag.size() && isDigit(tag[digit]) && length < text.size(); ++digit)
            length = length * 10 + (tag[digit] - '0');
        // Passes over a tag with no digits after the colon, or with digits followed by anything
        // but the type's colon, such as "<CALL:4x>".
        if (digit == colon + 1 || (digit < tag.size() && tag[digit] != ':'))
            continue;
        // A length running past the text's end takes only the bytes that are left.
        length = std::min(length, text.size() - pos);
        fields.insert(name, QString::fromLatin1(text.sliced(pos, length)));
        pos += length;
    }
    return records;
}

} // namespace qslsync
