// Moving through the records with "<<", "<", ">" and ">>", and the mark on the current row.
// Where a move goes is LedgerMoves' over the list's deletion flags (ShownLedger), not the file.
#include "gui/ledger/LedgerWindow.h"

#include "gui/platform/ListGrid.h"
#include "gui/platform/MessageTitles.h"

namespace {

const QColor MoveMark(152, 199, 235);
const QColor RefreshMark(152, 199, 236);
const QColor Unmarked(255, 255, 255);

} // namespace

void LedgerWindow::paintRow(qint32 row, const QColor& color)
{
    m_ui.MSFGrid->setRowsBackColor(row, row, color);
}

void LedgerWindow::HighlightRow(qint32 row)
{
    paintRow(row, MoveMark);
    // The marked row is the record the panel shows; in a long list it would be out of sight.
    m_ui.MSFGrid->showRow(row);
}

void LedgerWindow::UnhighlightAll()
{
    // Only rows that were marked change, and only they are repainted. A list not filled since a
    // registration has fewer rows than the count; there is nothing past its end to unmark.
    if (const qint32 last = m_shown.listedRows(); last >= 1)
        m_ui.MSFGrid->setRowsBackColor(1, last, Unmarked);
}

void LedgerWindow::RefreshHighlight()
{
    UnhighlightAll();
    // A file whose first rows are all deleted has no first live row to mark.
    if (const std::optional<qint32> first = m_shown.firstLive()) {
        paintRow(*first, RefreshMark);
        m_ui.MSFGrid->showRow(*first);
    }
}

void LedgerWindow::moveCursor(LedgerMoves::Move move)
{
    if (!RequireRecords())
        return;
    const LedgerMoves::Step step = m_shown.step(move);
    if (!step.refusal.isEmpty()) {
        m_report.refuse(step.refusal, MessageTitles::OperationError);
        return;
    }
    UnhighlightAll();
    m_shown.setCurrent(step.row);
    ShowRecord(step.row);
    HighlightRow(step.row);
}

void LedgerWindow::cmd_First_Click()
{
    moveCursor(LedgerMoves::Move::First);
}

void LedgerWindow::cmd_Previous_Click()
{
    moveCursor(LedgerMoves::Move::Previous);
}

void LedgerWindow::cmd_Next_Click()
{
    moveCursor(LedgerMoves::Move::Next);
}

void LedgerWindow::cmd_Last_Click()
{
    moveCursor(LedgerMoves::Move::Last);
}
