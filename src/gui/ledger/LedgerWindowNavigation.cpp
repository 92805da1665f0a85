// Moving through the records with "<<", "<", ">" and ">>", and the mark on the current row.
// Moves read the deletion column of the list, not the file, and step over at most one deleted
// row, as the office's ledgers have always behaved; they never leave rows 1 to RecordCount.
#include "gui/ledger/LedgerWindow.h"

#include "core/ledger/ListTexts.h"
#include "core/store/NumberText.h"
#include "gui/platform/ListGrid.h"
#include "gui/platform/MessageTitles.h"

#include <algorithm>

namespace {

const QColor MoveMark(152, 199, 235);
const QColor RefreshMark(152, 199, 236);
const QColor Unmarked(255, 255, 255);
constexpr qint16 FirstLiveSearchRows = 6;

} // namespace

bool LedgerWindow::isRowDeleted(qint16 row) const
{
    return NumberText::toWholeNumber(m_ui.MSFGrid->textMatrix(row, ListTexts::DeletedColumn)) == 1;
}

void LedgerWindow::paintRow(qint16 row, const QColor& color)
{
    m_ui.MSFGrid->setRowsBackColor(row, row, color);
}

void LedgerWindow::HighlightRow(qint16 row)
{
    paintRow(row, MoveMark);
    // The marked row is the record the panel shows; in a long list it would be out of sight.
    m_ui.MSFGrid->showRow(row);
}

void LedgerWindow::UnhighlightAll()
{
    // Only rows that were marked change, and only they are repainted. A list not rebuilt since
    // a registration has fewer rows than the count; there is nothing past its end to unmark.
    const qint32 last = std::min<qint32>(m_state.RecordCount, m_ui.MSFGrid->rows() - 1);
    if (last >= 1)
        m_ui.MSFGrid->setRowsBackColor(1, last, Unmarked);
}

void LedgerWindow::RefreshHighlight()
{
    UnhighlightAll();
    if (m_state.RecordCount == 0)
        return;
    FindFirstLive(m_vars.FirstLiveRow);
    // A file whose first rows are all deleted leaves nothing found; a row outside the list is
    // never painted.
    if (m_vars.FirstLiveRow >= 1 && m_vars.FirstLiveRow <= m_state.RecordCount) {
        paintRow(m_vars.FirstLiveRow, RefreshMark);
        m_ui.MSFGrid->showRow(m_vars.FirstLiveRow);
    }
}

qint16 LedgerWindow::FindFirstLive(qint16& row)
{
    if (m_state.RecordCount == 0)
        return 0;
    const qint32 last = std::min<qint32>(FirstLiveSearchRows, m_state.RecordCount);
    for (qint16 k = 1; k <= last; ++k) {
        if (NumberText::toWholeNumber(m_ui.MSFGrid->textMatrix(k, ListTexts::DeletedColumn)) == 0) {
            row = k;
            break;
        }
    }
    return row;
}

void LedgerWindow::cmd_First_Click()
{
    RequireRecords();
    if (m_vars.NoRecordFlag)
        return;
    UnhighlightAll();
    m_state.CurrentRecord = 1;
    FindFirstLive(m_state.CurrentRecord);
    ShowRecord(m_state.CurrentRecord);
    HighlightRow(m_state.CurrentRecord);
}

void LedgerWindow::cmd_Previous_Click()
{
    RequireRecords();
    if (m_vars.NoRecordFlag)
        return;
    // At the first live row, or (in a file whose first record is deleted) at row 1, there is
    // nothing before to move to.
    if (FindFirstLive(m_vars.FirstLiveRow) == m_state.CurrentRecord || m_state.CurrentRecord <= 1) {
        m_report.refuse(QStringLiteral("先頭レコードが表示されています。"),
                        MessageTitles::OperationError);
        return;
    }
    UnhighlightAll();
    --m_state.CurrentRecord;
    ShowRecord(m_state.CurrentRecord);
    if (isRowDeleted(m_state.CurrentRecord) && m_state.CurrentRecord > 1) {
        --m_state.CurrentRecord;
        ShowRecord(m_state.CurrentRecord);
    }
    HighlightRow(m_state.CurrentRecord);
}

void LedgerWindow::cmd_Next_Click()
{
    RequireRecords();
    if (m_vars.NoRecordFlag)
        return;
    const qint32 last = m_state.RecordCount;
    if (m_state.CurrentRecord >= last) {
        m_report.refuse(QStringLiteral("最終レーコドが表示されています。"),
                        MessageTitles::OperationError);
        return;
    }
    if (isRowDeleted(static_cast<qint16>(last)) && last == m_state.CurrentRecord + 1) {
        m_report.refuse(QStringLiteral("最終レコードが表示されています。"),
                        MessageTitles::OperationError);
        return;
    }
    UnhighlightAll();
    ++m_state.CurrentRecord;
    ShowRecord(m_state.CurrentRecord);
    if (isRowDeleted(m_state.CurrentRecord) && m_state.CurrentRecord < last) {
        ++m_state.CurrentRecord;
        ShowRecord(m_state.CurrentRecord);
    }
    HighlightRow(m_state.CurrentRecord);
}

void LedgerWindow::cmd_Last_Click()
{
    RequireRecords();
    if (m_vars.NoRecordFlag)
        return;
    UnhighlightAll();
    m_state.CurrentRecord = static_cast<qint16>(m_state.RecordCount);
    ShowRecord(m_state.CurrentRecord);
    if (isRowDeleted(m_state.CurrentRecord) && m_state.CurrentRecord > 1) {
        m_state.CurrentRecord = static_cast<qint16>(m_state.RecordCount - 1);
        ShowRecord(m_state.CurrentRecord);
    }
    HighlightRow(m_state.CurrentRecord);
}
