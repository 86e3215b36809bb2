/*
 * Builds a font of the given size in Tahoma when that family is installed. Otherwise it tries the
 * three narrow families in order and keeps the first one found; when none is found, the Tahoma
 * request stays and Qt's own font matching picks a face.
 */
#include "WindowFont.h"

#include <QFontDatabase>
#include <QStringList>

namespace qslsync {

QFont WindowFont(int pointSize) {
    const QString tahoma = QStringLiteral("Tahoma");
    QFont font(tahoma, pointSize);
    if (QFontDatabase::hasFamily(tahoma))
        return font;
    for (const QString& standIn :
         {QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("Liberation Sans Narrow"),
          QStringLiteral("Arial Narrow")})
        if (QFontDatabase::hasFamily(standIn)) {
            font.setFamily(standIn);
            break;
        }
    return font;
}

} // namespace qslsync
