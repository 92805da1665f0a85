/*
 * Finds, in each text field of ledger records, the first byte that Cp932 cannot decode, and words
 * those places as Japanese messages. inFile walks the file one record length at a time and hands
 * each remainder to inRecord, which pads a short last record with zeros and checks every text
 * field on its own. describe and exportWarning then turn the resulting places into text.
 */
#include "core/store/Undecodable.h"

#include "core/store/Cp932.h"
#include "core/store/LedgerRecord.h"

#include <QStringList>

namespace Undecodable {

QList<Place> inRecord(QByteArrayView bytes, qint32 record)
{
    // Only the first record's worth of the given bytes is used, and a last record cut short is
    // filled with zeros up to LedgerRecord::Size, so every field's view below stays inside whole.
    const qsizetype available = qMin<qsizetype>(bytes.size(), LedgerRecord::Size);
    QByteArray whole = bytes.first(available).toByteArray();
    whole.append(LedgerRecord::Size - available, '\0');
    // Record numbers start at 1, so record 1 begins at offset 0 and each later record one
    // LedgerRecord::Size further on.
    const qint64 recordStart = qint64(record - 1) * LedgerRecord::Size;

    QList<Place> places;
    for (const LedgerField& field : LedgerFields) {
        if (field.kind != LedgerField::Kind::Text || field.offset >= available)
            continue;
        // Each field is decoded on its own, as the record reader does.
        const qsizetype at =
            Cp932::firstInvalidByte(QByteArrayView(whole.constData() + field.offset, field.size));
        // A negative index means the field decodes completely.
        if (at < 0)
            continue;
        places.append(Place{record,
                            QString::fromLatin1(field.name.data(), qsizetype(field.name.size())),
                            recordStart + field.offset + at});
    }
    return places;
}

QList<Place> inFile(QByteArrayView bytes)
{
    QList<Place> places;
    // Each call gets every remaining byte, and inRecord keeps only one record of them; a file of
    // two and a half records gives three calls, the last with half a record.
    for (qint64 start = 0, record = 1; start < bytes.size(); start += LedgerRecord::Size, ++record)
        places += inRecord(bytes.sliced(start), qint32(record));
    return places;
}

QString describe(const Place& place)
{
    return QStringLiteral("レコード%1の%2（ファイルの先頭から%3バイトの位置）")
        .arg(place.record)
        .arg(place.field)
        .arg(place.offset);
}

QString exportWarning(const QList<Place>& places)
{
    QStringList lines;
    for (const Place& place : places)
        lines << QStringLiteral("警告: %1にシフトJISとして読めないバイトがあるため、"
                                "〓として書き出しました。")
                     .arg(describe(place));
    return lines.join(QLatin1Char('\n'));
}

} // namespace Undecodable
