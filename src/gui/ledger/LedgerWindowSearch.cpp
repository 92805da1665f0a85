// 検索指定, 検　索 and 解　除: a range of reference numbers is marked in the list. The search
// only colours cells; it reads no file and moves no record.
#include "gui/ledger/LedgerWindow.h"

#include "core/ledger/ListTexts.h"
#include "core/maintenance/RangeMarking.h"
#include "gui/platform/Controls.h"
#include "gui/platform/FormColors.h"
#include "gui/platform/ListGrid.h"
#include "gui/platform/MessageTitles.h"
#include "gui/startup/ProgressWindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QWindow>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

const QColor SearchMark(152, 199, 235);
const QColor OpenBox(255, 255, 255);
// How long the marking may keep the window's events waiting: long enough that a full list is
// marked in a few steps, short enough that the progress window and the list repaint smoothly.
constexpr qint64 EventIntervalMs = 30;
// How long the progress window may take to appear on the screen before it is painted anyway.
constexpr qint64 MappingWaitMs = 200;

} // namespace

void LedgerWindow::cmd_FindAppoint_Click()
{
    RequireRecords();
    if (m_vars.NoRecordFlag)
        return;
    setRangeBoxes(true);
    m_ui.txt_find[0]->setFocus(Qt::OtherFocusReason);
    applyCommandState(CommandState::RangeAppointed);
}

void LedgerWindow::cmd_Find_Click()
{
    // 表示 enables the button while the boxes may be closed: then there is no range to mark.
    if (!m_ui.txt_find[0]->isEnabled())
        return;
    const ListGrid* grid = m_ui.MSFGrid;
    const qint32 listRows = std::min<qint32>(m_state.RecordCount, grid->rows() - 1);
    const QString listFirst =
        listRows >= 1 ? grid->textMatrix(1, ListTexts::TurnNumColumn) : QString();
    const QString listLast =
        listRows >= 1 ? grid->textMatrix(listRows, ListTexts::TurnNumColumn) : QString();
    const std::variant<RangeMarking::Rows, RangeMarking::Problem> range = RangeMarking::rows(
        m_ui.txt_find[0]->text(), m_ui.txt_find[1]->text(), listFirst, listLast, listRows);
    if (const auto* problem = std::get_if<RangeMarking::Problem>(&range)) {
        m_report.reportOnField(m_ui.txt_find[static_cast<size_t>(problem->box)], problem->message,
                               MessageTitles::InputError, {}, OpenBox);
        return;
    }
    const RangeMarking::Rows rows = std::get<RangeMarking::Rows>(range);

    UnhighlightAll();
    markRange(rows.first, rows.last);
    applyCommandState(CommandState::RangeMarked);
    setRangeBoxes(false);
    // The closed boxes gave the focus away to the list, whose first cell would look marked; the
    // next step is the release.
    m_ui.cmd_Cancel->setFocus(Qt::OtherFocusReason);
}

void LedgerWindow::markRange(qint32 firstRow, qint32 lastRow)
{
    // The window's events run while the list is marked, so no command may start meanwhile;
    // each gets its state back at the end.
    const auto formButtons = m_ui.commandButtons();
    std::vector<QPushButton*> buttons(formButtons.begin(), formButtons.end());
    buttons.push_back(cmd_Print);
    std::vector<bool> wasEnabled;
    for (QPushButton* button : buttons) {
        wasEnabled.push_back(button->isEnabled());
        button->setEnabled(false);
    }
    for (QLineEdit* box : m_ui.txt_find)
        box->setEnabled(false);

    // The progress window appears only when the marking takes longer than a glance, and then
    // is painted before the marking goes on: a window shown and hidden between two events
    // would flash up empty.
    std::unique_ptr<ProgressWindow> progress;
    // The bar runs from the range's first cell to its last, so it ends full whatever the range.
    const int cells = (lastRow - firstRow + 1) * ListTexts::ColumnCount;
    const auto showProgress = [this, &progress, cells](int coloured) {
        progress = std::make_unique<ProgressWindow>();
        progress->load();
        progress->move(frameGeometry().center() - progress->rect().center());
        QProgressBar* bar = progress->ProBar();
        bar->setRange(0, cells);
        bar->setValue(coloured);
        // The window system maps the window a moment after show(); painting waits for that.
        QElapsedTimer mapping;
        mapping.start();
        while (!(progress->windowHandle() && progress->windowHandle()->isExposed()) &&
               mapping.elapsed() < MappingWaitMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(2);
        }
        progress->repaint();
        QCoreApplication::processEvents();
    };

    // Every cell of every row in the range, the hidden deletion column and the hidden rows of
    // deleted records included. The grid hears of the cells once per batch, and the window's
    // events run between batches.
    ListGrid* grid = m_ui.MSFGrid;
    QElapsedTimer sinceStart;
    sinceStart.start();
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    int coloured = 0;
    if (m_progressDelayMs <= 0)
        showProgress(coloured);
    grid->beginBatch();
    for (qint32 row = firstRow; row <= lastRow; ++row) {
        grid->setRowsBackColor(row, row, SearchMark);
        coloured += ListTexts::ColumnCount;
        if (sinceEvents.elapsed() >= EventIntervalMs) {
            grid->endBatch();
            if (!progress && sinceStart.elapsed() >= m_progressDelayMs)
                showProgress(coloured);
            if (progress)
                progress->ProBar()->setValue(coloured);
            QCoreApplication::processEvents();
            sinceEvents.restart();
            grid->beginBatch();
        }
    }
    grid->endBatch();
    if (progress) {
        progress->ProBar()->setValue(coloured);
        progress->repaint();
        progress->hide();
        // Should the window system have given the progress window the keyboard after all.
        if (!isActiveWindow()) {
            activateWindow();
            QCoreApplication::processEvents();
        }
    }

    for (size_t i = 0; i < buttons.size(); ++i)
        buttons[i]->setEnabled(wasEnabled[i]);
}

void LedgerWindow::cmd_Cancel_Click()
{
    RefreshHighlight();
    applyCommandState(CommandState::RangeReleased);
}

void LedgerWindow::setRangeBoxes(bool open)
{
    for (QLineEdit* box : m_ui.txt_find) {
        Controls::setBackground(box, open ? OpenBox : FormColors::Find);
        box->setEnabled(open);
        box->clear();
    }
}
