// Fills the list grid as the ledger window does for the largest ledger (32,766 records of 15
// columns), paints it once, and marks and unmarks every cell as the move buttons do.
#include "core/ledger/ListTexts.h"
#include "gui/platform/ListGrid.h"
#include "gui/platform/ListGridModel.h"

#include <QApplication>
#include <QColor>
#include <QElapsedTimer>
#include <QPixmap>
#include <QStringList>
#include <QTableView>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// The grid gets one more row than this, for the headings.
constexpr int Records = 32766;
constexpr int Cols = ListTexts::ColumnCount;

// Prints the label and the milliseconds since the timer's last start or restart.
void report(const char* what, const QElapsedTimer& timer)
{
    std::printf("%-44s %8lld ms\n", what, static_cast<long long>(timer.elapsed()));
}

// The grid sets cell properties on a current row and column, so each one needs setRow and setCol
// first. Shaping sets 15 heading cells plus 458,724 data-cell alignments (32,766 rows × 14
// columns), and three of the timed fills repeat it.
void shape(ListGrid& grid)
{
    grid.setRows(Records + 1);
    grid.setFixedRows(1);
    grid.setCols(Cols);
    const int widths[Cols] = {800,  0,    1200, 800,  4500, 2000, 1500, 1500,
                              1500, 1500, 600,  1500, 600,  1200, 5000};
    for (int col = 0; col < Cols; ++col) {
        grid.setColWidth(col, widths[col]);
        grid.setTextMatrix(0, col, u"見出し"_s);
        grid.setRow(0);
        grid.setCol(col);
        grid.setCellAlignment(4);
        grid.setCellBackColor(QColor(221, 238, 176));
    }
    // The last column keeps its default alignment, and column 0 is aligned apart from the rest.
    for (int row = 1; row <= Records; ++row) {
        for (int col = 0; col < Cols - 1; ++col) {
            grid.setRow(row);
            grid.setCol(col);
            grid.setCellAlignment(col == 0 ? 7 : 1);
        }
    }
}

// Every record gets the same fifteen texts apart from its number and its deleted flag, which is
// set on every tenth record. The padded texts keep their trailing spaces, as fixed-width fields
// do.
QStringList rowTexts(int record)
{
    QStringList texts;
    texts.reserve(Cols);
    texts << QString::number(record) << (record % 10 == 0 ? u"1"_s : u"0"_s) << u"１､３号"_s
          << u"法人"_s << u"東京都千代田区霞が関３－１－１                    "_s
          << u"株式会社サンプル商事          "_s << u"平成15年3月期      "_s
          << u"法人税申告                    "_s << u"申告書作成                    "_s
          << u"平成15年5月31日"_s << u"有"_s << u""_s << u"社員"_s
          << u"税理士　太郎                  "_s << QString(80, QLatin1Char(' '));
    return texts;
}

// Reads the flag back from the grid, so it must run after the texts are in; with a flag on every
// tenth record it hides 3,276 rows.
void hideDeleted(ListGrid& grid)
{
    for (int row = 1; row <= Records; ++row) {
        if (grid.textMatrix(row, ListTexts::DeletedColumn).toInt() == 1)
            grid.setRowHeight(row, 0);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Offscreen unless a platform is given, so the benchmark needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    ListGrid grid;
    grid.resize(1200, 600);

    QElapsedTimer timer;
    timer.start();
    // Shaping, filling and hiding all sit inside one batch, and the time includes endBatch.
    grid.beginBatch();
    shape(grid);
    for (int record = 1; record <= Records; ++record)
        grid.setRowTexts(record, rowTexts(record));
    hideDeleted(grid);
    grid.endBatch();
    report("fill in one batch, row texts", timer);

    timer.restart();
    // Grabbing the view forces a full paint of what it shows.
    QPixmap picture = grid.view()->grab();
    report("first paint (grab)", timer);

    timer.restart();
    // This refill sets each of the 491,490 cells on its own, for comparison with whole-row texts.
    grid.beginBatch();
    shape(grid);
    for (int record = 1; record <= Records; ++record) {
        const QStringList texts = rowTexts(record);
        for (int col = 0; col < Cols; ++col)
            grid.setTextMatrix(record, col, texts.at(col));
    }
    hideDeleted(grid);
    grid.endBatch();
    report("refill in one batch, cell by cell", timer);

    timer.restart();
    // The same refill without a batch; processEvents lets the updates it queued run inside the
    // timed span.
    shape(grid);
    for (int record = 1; record <= Records; ++record) {
        const QStringList texts = rowTexts(record);
        for (int col = 0; col < Cols; ++col)
            grid.setTextMatrix(record, col, texts.at(col));
    }
    hideDeleted(grid);
    QCoreApplication::processEvents();
    report("refill without batch, cell by cell", timer);

    // Every cell is set back to white, then the first row takes the mark colour, each cell through
    // its own current-cell move.
    timer.restart();
    for (int row = 1; row <= Records; ++row) {
        for (int col = 0; col < Cols; ++col) {
            grid.setRow(row);
            grid.setCol(col);
            grid.setCellBackColor(QColor(255, 255, 255));
        }
    }
    for (int col = 0; col < Cols; ++col) {
        grid.setRow(1);
        grid.setCol(col);
        grid.setCellBackColor(QColor(152, 199, 236));
    }
    QCoreApplication::processEvents();
    report("unmark all, mark one row", timer);

    timer.restart();
    picture = grid.view()->grab();
    report("paint after marking (grab)", timer);

    timer.restart();
    // Paints the view at its last rows.
    grid.view()->scrollToBottom();
    picture = grid.view()->grab();
    report("scroll to the end and paint", timer);

    // A ledger in which every record is deleted, then a refill that shows every row again.
    timer.restart();
    // Each of the 32,766 heights is set separately, as a ledger with every record deleted would
    // need.
    for (int row = 1; row <= Records; ++row)
        grid.setRowHeight(row, 0);
    report("hide every row, one at a time", timer);
    timer.restart();
    // Sets the same row count again, with events run so that its effect is timed.
    grid.setRows(Records + 1);
    QCoreApplication::processEvents();
    report("set Rows again: every row shown", timer);

    // The final row and column counts and the last picture's size show what the steps left behind.
    std::printf("%d rows, %d columns, last picture %dx%d\n", grid.rows(), grid.cols(),
                picture.width(), picture.height());
    return 0;
}
