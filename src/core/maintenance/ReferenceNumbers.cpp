/*
 * Finds records by reference number by reading the raw ledger bytes one record at a time, and
 * builds the question registration asks before it stores a typed number. registrationQuestion
 * counts a number as taken only when a live record carries it.
 */
#include "core/maintenance/ReferenceNumbers.h"

#include "core/store/LedgerRecord.h"

#include <QtEndian>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qsizetype TurnNumAt = ledgerField("TurnNum").offset;
constexpr qsizetype DeletedAt = ledgerField("Deleted").offset;

} // namespace

namespace ReferenceNumbers {

QList<qint32> recordsNumbered(QByteArrayView records, qint64 number, bool deleted)
{
    QList<qint32> found;
    // Integer division leaves out a trailing partial record.
    const qsizetype count = records.size() / LedgerRecord::Size;
    for (qsizetype i = 0; i < count; ++i) {
        const char* record = records.data() + i * LedgerRecord::Size;
        // Reference numbers are read as 32 bits, so a number beyond that range never matches.
        if (qFromLittleEndian<qint32>(record + TurnNumAt) != number)
            continue;
        // Any nonzero flag counts as deleted; index 0 is record 1.
        if ((qFromLittleEndian<qint16>(record + DeletedAt) != 0) == deleted)
            found << qint32(i + 1);
    }
    return found;
}

std::optional<QString> registrationQuestion(QByteArrayView records, qint64 typed, qint64 proposal)
{
    if (!recordsNumbered(records, typed).isEmpty())
        return u"整理番号 %1 は既に使われています。登録しますか。"_s.arg(typed);
    // Example: proposal 11 asks for a typed 13 but not for 11, or for a free 5.
    if (records.size() >= LedgerRecord::Size && typed > proposal)
        return u"整理番号 %1 は次の番号 %2 を飛ばしています。登録しますか。"_s.arg(typed).arg(
            proposal);
    return std::nullopt;
}

} // namespace ReferenceNumbers
