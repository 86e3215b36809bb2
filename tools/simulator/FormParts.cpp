/*
 * Splits a multipart/form-data body into parts and reads header parameters such as the boundary,
 * the part name and the file name. BoundaryOf supplies the delimiter that ParseFormParts needs.
 * FindPart searches the list that ParseFormParts returns, and its pointer stays valid only while
 * that list is neither changed nor destroyed. Parsing never fails: anything malformed ends the
 * list at the last complete part.
 */
#include "FormParts.h"

namespace simulator {

namespace {

// The value of parameter `key` in a header such as `form-data; name="a""b"; filename=x`.
std::optional<QByteArray> parameter(const QByteArray& header, const QByteArray& key) {
    qsizetype at = 0;
    // A match counts only at the start of a word. A search for "name" skips the "name=" inside
    // "filename=x", because it follows an 'e', and goes on searching after it. Keys are matched
    // with case.
    while ((at = header.indexOf(key + '=', at)) >= 0) {
        const bool startsWord = at == 0 || header.at(at - 1) == ' ' || header.at(at - 1) == ';' ||
                                header.at(at - 1) == '\t';
        qsizetype pos = at + key.size() + 1;
        if (!startsWord) {
            at = pos;
            continue;
        }
        QByteArray value;
        // A quoted value runs to the next single quote, and a doubled quote stands for one, so
        // "a""b" gives a"b. A missing closing quote takes the rest of the header. A bare value
        // runs to the next ';' and is trimmed.
        if (pos < header.size() && header.at(pos) == '"') {
            for (++pos; pos < header.size(); ++pos) {
                if (header.at(pos) == '"') {
                    if (pos + 1 < header.size() && header.at(pos + 1) == '"') {
                        value += '"';
                        ++pos;
                        continue;
                    }
                    break;
                }
                value += header.at(pos);
            }
        } else {
            const qsizetype end = header.indexOf(';', pos);
            value = header.mid(pos, end < 0 ? -1 : end - pos).trimmed();
        }
        return value;
    }
    return std::nullopt;
}

} // namespace

QByteArray BoundaryOf(const QByteArray& contentType) {
    return parameter(contentType, "boundary").value_or(QByteArray());
}

QList<FormPart> ParseFormParts(const QByteArray& body, const QByteArray& boundary) {
    QList<FormPart> parts;
    if (boundary.isEmpty())
        return parts;
    const QByteArray delimiter = "--" + boundary;
    qsizetype pos = body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        // "--" right after the delimiter marks the closing delimiter, so no part follows.
        if (body.mid(pos, 2) == "--")
            break;
        if (body.mid(pos, 2) == "\r\n")
            pos += 2;
        const qsizetype headerEnd = body.indexOf("\r\n\r\n", pos);
        if (headerEnd < 0)
            break;
        // A part counts only when both its blank line and the next delimiter are found. Its data
        // stops before the CRLF that comes before that delimiter.
        const qsizetype next = body.indexOf("\r\n" + delimiter, headerEnd + 4);
        if (next < 0)
            break;
        FormPart part;
        part.headerLines = body.mid(pos, headerEnd - pos).split('\n');
        for (QByteArray& line : part.headerLines) {
            if (line.endsWith('\r'))
                line.chop(1);
            const qsizetype colon = line.indexOf(':');
            const QByteArray headerName = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (headerName == "content-disposition") {
                part.name = parameter(value, "name").value_or(QByteArray());
                part.fileName = parameter(value, "filename");
            } else if (headerName == "content-type") {
                part.contentType = value;
            }
        }
        part.data = body.mid(headerEnd + 4, next - headerEnd - 4);
        parts.append(part);
        // pos lands on the "--" of the next delimiter, so the loop's first step skips it exactly.
        // For example, "--b\r\nH\r\n\r\nhi\r\n--b--" yields one part with data "hi", then stops at
        // the closing "--".
        pos = next + 2;
    }
    return parts;
}

const FormPart* FindPart(const QList<FormPart>& parts, const QByteArray& name) {
    for (const FormPart& part : parts)
        if (part.name == name)
            return &part;
    return nullptr;
}

} // namespace simulator
