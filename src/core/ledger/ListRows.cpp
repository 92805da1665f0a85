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
    const char* record = m_bytes.constData() + qsizetype(index) * LedgerRecord::Size;
    if (col == ListTexts::TurnNumColumn)
        return QString::number(qFromLittleEndian<qint32>(record + ledgerField("TurnNum").offset));
    if (col == ListTexts::DeletedColumn)
        return QString::number(qFromLittleEndian<qint16>(record + ledgerField("Deleted").offset));
    Decoded& slot = m_decoded[size_t(index) % m_decoded.size()];
    if (slot.index != index) {
        slot.texts = rowTexts(index);
        slot.index = index;
    }
    return slot.texts.at(col);
}

QStringList ListRows::rowTexts(int index) const
{
    if (index < 0 || index >= m_count)
        return QStringList(ListTexts::ColumnCount, QString());
    return ListTexts::rowTexts(LedgerRecord::fromBytes(
        QByteArrayView(m_bytes).sliced(qsizetype(index) * LedgerRecord::Size, LedgerRecord::Size)));
}
