#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>

namespace qslsync {

// One record of a text in tag form: its fields by name in capitals, values as written.
using TagRecord = QHash<QString, QString>;

// The records of a text in tag form, "<NAME:length>value" or "<NAME:length:type>value", as ADIF
// files and TrustedQSL's signed files are written. Names are read without regard to case; a
// value is exactly its length in bytes (Latin-1), so it may hold line breaks and "<". A record
// ends at "<EOR>"; a header ending at "<EOH>" is no record; fields after the last "<EOR>" are no
// record either. Text between fields, and tags without a length, are passed over.
QList<TagRecord> ReadTagRecords(QByteArrayView text);

} // namespace qslsync
