// 検索指定, 検　索 and 解　除: a range of reference numbers is marked in the list. The search
// only colours cells; it reads no file and moves no record.
#include "gui/ledger/LedgerWindow.h"

#include "core/ledger/ListTexts.h"
#include "core/maintenance/RangeMarking.h"
#include "gui/platform/Controls.h"
#include "gui/platform/FormColors.h"
#include "gui/platform/ListGrid.h"
#include "gui/platform/MessageTitles.h"
#include "gui/platform/WidgetStates.h"
#include "gui/startup/ProgressWindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QWindow>

#include <memory>

namespace {

const QColor SearchMark(152, 199, 235);
const QColor OpenBox(255, 255, 255);
// How long the marking may keep the window's events waiting: long enough that a full list is
// marked in a few steps, short enough that the progress window and the list repaint smoothly.
constexpr qint64 EventIntervalMs = 30;
// How long the progress window may take to appear on the screen before it is painted anyway.
constexpr qint64 MappingWaitMs = 200;

// The progress window of a marking. It appears only when the marking takes longer than a
// glance, and then is painted before the marking goes on: a window shown and hidden between two
// events would flash up empty. Its bar runs from the range's first cell to its last, so it ends
// full whatever the range.
class MarkingProgress final {
public:
    MarkingProgress(QWidget& window, int cells, int delayMs)
        : m_window(window), m_cells(cells), m_delayMs(delayMs)
    {
        m_sinceStart.start();
        if (m_delayMs <= 0)
            show();
    }
    MarkingProgress(const MarkingProgress&) = delete;
    MarkingProgress& operator=(const MarkingProgress&) = delete;

    void coloured(int cells) { m_coloured += cells; }

    // Between two batches of the marking.
    void update()
    {
        if (!m_progress && m_sinceStart.elapsed() >= m_delayMs)
            show();
        if (m_progress)
            m_progress->ProBar()->setValue(m_coloured);
    }

    void finish()
    {
        if (!m_progress)
            return;
        m_progress->ProBar()->setValue(m_coloured);
        m_progress->repaint();
        m_progress->hide();
        // Should the window system have given the progress window the keyboard after all.
        if (!m_window.isActiveWindow()) {
            m_window.activateWindow();
            QCoreApplication::processEvents();
        }
    }

private:
    void show()
    {
        m_progress = std::make_unique<ProgressWindow>();
        m_progress->load();
        m_progress->move(m_window.frameGeometry().center() - m_progress->rect().center());
        QProgressBar* bar = m_progress->ProBar();
        bar->setRange(0, m_cells);
        bar->setValue(m_coloured);
        // The window system maps the window a moment after show(); painting waits for that.
        QElapsedTimer mapping;
        mapping.start();
        while (!(m_progress->windowHandle() && m_progress->windowHandle()->isExposed()) &&
               mapping.elapsed() < MappingWaitMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(2);
        }
        m_progress->repaint();
        QCoreApplication::processEvents();
    }

    QWidget& m_window;
    const int m_cells;
    const int m_delayMs;
    int m_coloured = 0;
    QElapsedTimer m_sinceStart;
    std::unique_ptr<ProgressWindow> m_progress;
};

} // namespace

void LedgerWindow::cmd_FindAppoint_Click()
{
    if (!RequireRecords())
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
    const std::variant<RangeMarking::Rows, RangeMarking::Problem> range = RangeMarking::rows(
        m_ui.txt_find[0]->text(), m_ui.txt_find[1]->text(), m_shown.bounds(), m_shown.listedRows());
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
    // The window's events run while the list is marked, so no command may start meanwhile.
    const WidgetStates::Held<LedgerWindowUi> marking(m_ui, rowsOf(CommandState::Marking));
    for (QLineEdit* box : m_ui.txt_find)
        box->setEnabled(false);

    // Every cell of every row in the range, the hidden deletion column and the hidden rows of
    // deleted records included. The grid hears of the cells once per batch, and the window's
    // events run between batches.
    ListGrid* grid = m_ui.MSFGrid;
    MarkingProgress progress(*this, (lastRow - firstRow + 1) * ListTexts::ColumnCount,
                             m_progressDelayMs);
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    grid->beginBatch();
    for (qint32 row = firstRow; row <= lastRow; ++row) {
        grid->setRowsBackColor(row, row, SearchMark);
        progress.coloured(ListTexts::ColumnCount);
        if (sinceEvents.elapsed() >= EventIntervalMs) {
            grid->endBatch();
            progress.update();
            QCoreApplication::processEvents();
            sinceEvents.restart();
            grid->beginBatch();
        }
    }
    grid->endBatch();
    progress.finish();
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
