/*
 * Holds a file's records as raw bytes and gives the list its cells. The reference number and
 * deletion columns are read directly from the bytes. Other cells come from a small cache of
 * decoded rows, where a row's slot is its index modulo the cache size.
 */
#include "core/ledger/ListRows.h"

#include "core/ledger/ListTexts.h"
#include "core/store/LedgerRecord.h"

#include <QtEndian>

ListRows::ListRows(QByteArray records)
    : m_bytes(std::move(records)), m_count(int(m_bytes.size() / LedgerRecord::Size))
{}

QString ListRows::text(int index, int col) const
{
    if (index < 0 || index >= m_count || col < 0 || col >= ListTexts::ColumnCount)
        return QString();
    // The two number columns are read straight from their bytes: the moves and the fill look
    // at the deletion column of every row, and that must not decode the row's texts.
    if (col == ListTexts::TurnNumColumn)
        return QString::number(turnNum(index));
    if (col == ListTexts::DeletedColumn)
        return QString::number(deleted(index));
    // Rows with the same index modulo the cache size share a slot, so reading one decodes it again
    // and evicts the other.
    Decoded& slot = m_decoded[size_t(index) % m_decoded.size()];
    if (slot.index != index) {
        slot.texts = rowTexts(index);
        slot.index = index;
    }
    return slot.texts.at(col);
}

qint16 ListRows::deleted(int index) const
{
    constexpr qsizetype offset = ledgerField("Deleted").offset;
    // There is no bounds check here, so the index must be below the count; text() checks it before
    // calling.
    return qFromLittleEndian<qint16>(m_bytes.constData() + qsizetype(index) * LedgerRecord::Size +
                                     offset);
}

qint32 ListRows::turnNum(int index) const
{
    constexpr qsizetype offset = ledgerField("TurnNum").offset;
    return qFromLittleEndian<qint32>(m_bytes.constData() + qsizetype(index) * LedgerRecord::Size +
                                     offset);
}

QByteArrayView ListRows::record(int index) const
{
    // Out-of-range indexes give an empty view rather than a record.
    if (index < 0 || index >= m_count)
        return {};
    return QByteArrayView(m_bytes).sliced(qsizetype(index) * LedgerRecord::Size,
                                          LedgerRecord::Size);
}

QStringList ListRows::rowTexts(int index) const
{
    // Out-of-range rows still give ColumnCount empty texts, so callers can index any column.
    if (index < 0 || index >= m_count)
        return QStringList(ListTexts::ColumnCount, QString());
    return ListTexts::rowTexts(LedgerRecord::fromBytes(
        QByteArrayView(m_bytes).sliced(qsizetype(index) * LedgerRecord::Size, LedgerRecord::Size)));
}
