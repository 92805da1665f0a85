// Marks every row of a full ledger (32,766 records) with 検　索, and the same range with the loop
// the search was first described with: after every one of the 491,490 cells the progress bar
// takes a step and the window's pending events are processed. Both run in this one process on
// the same window, so the ratio compares like with like.
#include "FullLedger.h"
#include "gui/platform/ListGrid.h"
#include "gui/startup/ProgressWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <cstdio>

namespace {

constexpr int Records = FullLedger::Records;
constexpr int Cols = 15;
const QColor SearchMark(152, 199, 235);
const QColor White(255, 255, 255);

void report(const char* what, qint64 ms)
{
    std::printf("%-44s %8lld ms\n", what, static_cast<long long>(ms));
}

// The described loop: unmark every row, then for every cell of the range select it, colour it,
// set the bar's bounds, let pending events run and step the bar.
void describedLoop(ListGrid& grid, int firstRow, int lastRow)
{
    for (int row = 1; row <= Records; ++row) {
        for (int col = 0; col < Cols; ++col) {
            grid.setRow(row);
            grid.setCol(col);
            grid.setCellBackColor(White);
        }
    }
    ProgressWindow progress;
    progress.load();
    QProgressBar* bar = progress.ProBar();
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int col = 0; col < Cols; ++col) {
            grid.setRow(row);
            grid.setCol(col);
            grid.setCellBackColor(SearchMark);
            bar->setMinimum(0);
            bar->setMaximum(row * Cols);
            QCoreApplication::processEvents();
            bar->setValue(bar->value() + 1);
        }
    }
    progress.hide();
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    FullLedger ledger;
    if (!ledger.write())
        return 1;
    LedgerWindow& window = ledger.window;
    window.load();
    window.grab();

    QElapsedTimer timer;
    window.ui().cmd_FindAppoint->click();
    window.ui().txt_find[0]->setText(QStringLiteral("1"));
    window.ui().txt_find[1]->setText(QString::number(Records));
    timer.start();
    window.ui().cmd_Find->click();
    const qint64 batched = timer.elapsed();
    report("検　索 over all rows (batched)", batched);
    window.ui().cmd_Cancel->click();

    timer.restart();
    describedLoop(*window.ui().MSFGrid, 1, Records);
    const qint64 perCell = timer.elapsed();
    report("described loop (events after every cell)", perCell);

    const double ratio = double(perCell) / double(std::max<qint64>(batched, 1));
    std::printf("%-44s %8.1f x (at least 20 wanted)\n", "speed-up", ratio);
    // For scripts/bench.sh.
    std::printf("BENCH rangemarking_batched_ms %lld\nBENCH rangemarking_loop_ms %lld\n",
                static_cast<long long>(batched), static_cast<long long>(perCell));
    return ledger.dialogs.hasFailures() || ratio < 20.0 ? 1 : 0;
}
