/*
 * Checks ListGrid, a grid addressed by grid row and column whose ListGridModel feeds a QTableView.
 * With one fixed row, grid row 0 is the view's horizontal header and grid row r is model row r-1;
 * modelRowOf and gridRowOf translate between them. Texts are set per cell or read on demand from a
 * ListGridTextSource. Colours and alignments are kept apart from texts and outlast row and column
 * changes that drop texts. Widths are given in twips and shown in pixels. Changes reach views once
 * at the end of a batch, or merged on a later turn of the event loop.
 */
#include "gui/platform/ListGrid.h"
#include "gui/platform/ListGridModel.h"
#include "gui/platform/ListGridTextSource.h"

#include <QBrush>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <memory>
#include <set>

using namespace Qt::StringLiterals;

namespace {

// Mark and Refresh differ only in the blue component, so a comparison tells which of the two a
// cell holds.
const QColor Header(221, 238, 176);
const QColor Mark(152, 199, 235);
const QColor Refresh(152, 199, 236);
const QColor White(255, 255, 255);

// The ledger list's shape: a header row and 15 columns, the deletion column zero-width.
void shapeLikeLedgerList(ListGrid& grid, int records)
{
    // An empty ledger still gets one body row under the header. Otherwise each record takes one
    // row below it, so 5 records make 6 rows.
    grid.setRows(records == 0 ? 2 : records + 1);
    grid.setFixedRows(1);
    grid.setCols(15);
    // Column 1 gets width 0, which hides it in the view while its texts stay readable through the
    // grid.
    const int widths[15] = {800,  0,    1200, 800,  4500, 2000, 1500, 1500,
                            1500, 1500, 600,  1500, 600,  1200, 5000};
    for (int col = 0; col < 15; ++col)
        grid.setColWidth(col, widths[col]);
}

// setRow and setCol choose the current cell, and setCellBackColor acts only on that cell, so both
// must be set before the colour.
void paint(ListGrid& grid, int row, int col, const QColor& color)
{
    grid.setRow(row);
    grid.setCol(col);
    grid.setCellBackColor(color);
}

void align(ListGrid& grid, int row, int col, int value)
{
    grid.setRow(row);
    grid.setCol(col);
    grid.setCellAlignment(value);
}

// Reads what the view sees for a body cell by turning the grid row into a model row first. Header
// cells are read through headerData instead.
QVariant bodyData(const ListGrid& grid, int row, int col, int role)
{
    const ListGridModel* model = grid.model();
    return model->data(model->index(model->modelRowOf(row), col), role);
}

// Rows whose texts name their place, and which remember the rows they were asked for.
class CountingSource final : public ListGridTextSource {
public:
    explicit CountingSource(int rows) : m_rows(rows) {}
    int rowCount() const override { return m_rows; }
    QString text(int index, int col) const override
    {
        // text is const in the interface, so asked is mutable in order to record each source index
        // requested. The trailing space in every text checks that spaces reach the grid unchanged.
        asked.insert(index);
        return u"r%1c%2 "_s.arg(index).arg(col);
    }
    mutable std::set<int> asked;

private:
    int m_rows;
};

// The grid rows named in the announcements of changed cells.
std::set<int> announcedRows(const QSignalSpy& changed, const ListGridModel* model)
{
    std::set<int> rows;
    for (const QList<QVariant>& signal : changed) {
        // Each dataChanged carries a top-left and a bottom-right model index. Every model row in
        // between is turned back into a grid row, so the set holds each grid row announced at
        // least once.
        const int top = signal.at(0).value<QModelIndex>().row();
        const int bottom = signal.at(1).value<QModelIndex>().row();
        for (int row = top; row <= bottom; ++row)
            rows.insert(model->gridRowOf(row));
    }
    return rows;
}

} // namespace

class TestListGrid final : public QObject {
    Q_OBJECT

private slots:
    void textsComeBackExactly_data();
    void textsComeBackExactly();
    void rowTextsFillFromColumnZero();
    void attributesStayThroughRowChanges_data();
    void attributesStayThroughRowChanges();
    void textsOfCutRowsAreGone();
    void columnChangesKeepCells();
    void cellPropertiesActOnSelectedCellOnly();
    void hiddenRowsAndColumnsKeepTexts();
    void settingRowsShowsEveryRowAgain();
    void dataRolesGiveColourAndAlignment_data();
    void dataRolesGiveColourAndAlignment();
    void headerRowIsTheViewHeader();
    void headerStaysVisibleWhileScrolling();
    void columnWidthsInPixels();
    void batchTellsViewsOnceAtTheEnd();
    void changesOutsideBatchReachTheViewOnce();
    void userCannotEdit();

    void sourceRowsAreMadeWhenShown();
    void sourceTextsGiveWayToSetTexts();
    void wholeRowColours();
    void columnAlignmentForBodyCells();
};

void TestListGrid::textsComeBackExactly_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("text");

    // The texts keep leading, trailing and ideographic spaces, and one is stored in the zero-width
    // column, which must still keep it.
    QTest::newRow("pad spaces kept") << 3 << 4 << u"東京都千代田区            "_s;
    QTest::newRow("only spaces") << 2 << 5 << u"     "_s;
    QTest::newRow("ideographic spaces in header") << 0 << 14 << u"備　　　　　考"_s;
    QTest::newRow("half-width katakana and comma") << 1 << 2 << u"１､２､３号"_s;
    QTest::newRow("leading space") << 5 << 0 << u" 15"_s;
    QTest::newRow("zero-width column") << 4 << 1 << u"1"_s;
    QTest::newRow("last cell") << 5 << 14 << u"末尾 "_s;
    QTest::newRow("empty") << 2 << 3 << QString();
}

void TestListGrid::textsComeBackExactly()
{
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(QString, text);

    ListGrid grid;
    shapeLikeLedgerList(grid, 5);
    // The placeholder is set first, so the case checks that a later set replaces the old text
    // instead of keeping or appending to it. The size check catches any trimmed space.
    grid.setTextMatrix(row, col, u"placeholder"_s);
    grid.setTextMatrix(row, col, text);
    QCOMPARE(grid.textMatrix(row, col), text);
    QCOMPARE(grid.textMatrix(row, col).size(), text.size());
    // Row 0 is the header, so the view reads it through headerData. Other rows are read through
    // the model's body data.
    const QVariant shown = row == 0 ? grid.model()->headerData(col, Qt::Horizontal, Qt::DisplayRole)
                                    : bodyData(grid, row, col, Qt::DisplayRole);
    QCOMPARE(shown.toString(), text);
}

void TestListGrid::rowTextsFillFromColumnZero()
{
    ListGrid grid;
    shapeLikeLedgerList(grid, 3);
    grid.setTextMatrix(2, 3, u"old"_s);
    // setRowTexts writes its list from column 0 on. Three texts fill columns 0 to 2, column 3
    // keeps "old", and other rows are untouched.
    grid.setRowTexts(2, {u"1"_s, u"0"_s, u"１号"_s});
    QCOMPARE(grid.textMatrix(2, 0), u"1"_s);
    QCOMPARE(grid.textMatrix(2, 1), u"0"_s);
    QCOMPARE(grid.textMatrix(2, 2), u"１号"_s);
    QCOMPARE(grid.textMatrix(2, 3), u"old"_s);
    QCOMPARE(grid.textMatrix(1, 0), QString());
}

void TestListGrid::attributesStayThroughRowChanges_data()
{
    QTest::addColumn<QList<int>>("rowCounts");

    // Each list of counts is applied in turn through setRows, through 0 rows and 32767 rows,
    // before the attributes are checked.
    QTest::newRow("grow") << QList<int>{40};
    QTest::newRow("same count again") << QList<int>{11};
    QTest::newRow("shrink and back") << QList<int>{3, 11};
    QTest::newRow("to header only and back") << QList<int>{1, 11};
    QTest::newRow("to nothing and back") << QList<int>{0, 2, 11};
    QTest::newRow("large and back") << QList<int>{32767, 6, 11};
}

void TestListGrid::attributesStayThroughRowChanges()
{
    QFETCH(QList<int>, rowCounts);

    ListGrid grid;
    shapeLikeLedgerList(grid, 10);
    // Styles sit in the header, in body rows and in row 10, the last row. They must still be there
    // after the grid shrinks below them and grows back, because colours and alignments are kept
    // apart from the row count.
    paint(grid, 0, 4, Header);
    align(grid, 0, 4, 4);
    paint(grid, 5, 0, Mark);
    align(grid, 5, 0, 7);
    paint(grid, 10, 14, Refresh);
    align(grid, 10, 9, 4);
    paint(grid, 2, 3, White);

    for (int count : rowCounts)
        grid.setRows(count);

    QCOMPARE(grid.rows(), rowCounts.last());
    QCOMPARE(grid.model()->backColor(0, 4), Header);
    QCOMPARE(grid.model()->alignment(0, 4), 4);
    QCOMPARE(grid.model()->backColor(5, 0), Mark);
    QCOMPARE(grid.model()->alignment(5, 0), 7);
    QCOMPARE(grid.model()->backColor(10, 14), Refresh);
    QCOMPARE(grid.model()->alignment(10, 9), 4);
    QCOMPARE(grid.model()->backColor(2, 3), White);
    // Cells never styled stay unstyled.
    QVERIFY(!grid.model()->backColor(5, 1).isValid());
    // A cell never styled reports an invalid colour and alignment -1.
    QCOMPARE(grid.model()->alignment(5, 1), -1);
    // And the view is told the same.
    QCOMPARE(qvariant_cast<QBrush>(bodyData(grid, 5, 0, Qt::BackgroundRole)).color(), Mark);
}

void TestListGrid::textsOfCutRowsAreGone()
{
    ListGrid grid;
    shapeLikeLedgerList(grid, 5);
    grid.setTextMatrix(5, 0, u"5"_s);
    grid.setTextMatrix(2, 0, u"2"_s);
    // Cutting to 3 rows drops the texts of rows 3 and up. Growing back to 6 brings row 5 back
    // empty, while row 2 keeps its text.
    grid.setRows(3);
    grid.setRows(6);
    QCOMPARE(grid.textMatrix(2, 0), u"2"_s);
    QCOMPARE(grid.textMatrix(5, 0), QString());
}

void TestListGrid::columnChangesKeepCells()
{
    ListGrid grid;
    grid.setRows(4);
    grid.setCols(3);
    grid.setTextMatrix(3, 2, u"c "_s);
    grid.setTextMatrix(1, 0, u"a"_s);
    paint(grid, 3, 2, Mark);
    grid.setColWidth(1, 0);

    // Growing the columns keeps texts, colours and the zero width of column 1.
    grid.setCols(15);
    QCOMPARE(grid.textMatrix(3, 2), u"c "_s);
    QCOMPARE(grid.textMatrix(1, 0), u"a"_s);
    QCOMPARE(grid.textMatrix(3, 14), QString());
    QCOMPARE(grid.model()->backColor(3, 2), Mark);
    QCOMPARE(grid.colWidth(1), 0);
    QCOMPARE(grid.view()->columnWidth(1), 0);

    // Cutting to 2 columns loses the text in column 2. Its colour comes back with the column,
    // unlike the text.
    grid.setCols(2);
    grid.setCols(15);
    QCOMPARE(grid.textMatrix(3, 2), QString());
    QCOMPARE(grid.model()->backColor(3, 2), Mark);
}

void TestListGrid::cellPropertiesActOnSelectedCellOnly()
{
    ListGrid grid;
    shapeLikeLedgerList(grid, 3);
    grid.setCol(6);
    grid.setRow(2);
    // The current cell is row 2, column 6, although setCol came before setRow. Every other cell of
    // the 4-by-15 grid must stay unstyled.
    grid.setCellBackColor(Mark);
    grid.setCellAlignment(1);
    QCOMPARE(grid.cellBackColor(), Mark);
    QCOMPARE(grid.cellAlignment(), 1);
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 15; ++col) {
            if (row == 2 && col == 6)
                continue;
            QVERIFY2(!grid.model()->backColor(row, col).isValid(),
                     qPrintable(u"row %1 col %2"_s.arg(row).arg(col)));
            QCOMPARE(grid.model()->alignment(row, col), -1);
        }
    }
}

void TestListGrid::hiddenRowsAndColumnsKeepTexts()
{
    ListGrid grid;
    shapeLikeLedgerList(grid, 5);
    for (int row = 1; row <= 5; ++row) {
        grid.setTextMatrix(row, 0, QString::number(row));
        grid.setTextMatrix(row, 1, row == 3 ? u"1"_s : u"0"_s);
    }
    // Height 0 hides the row in the view. Its texts stay in the grid, and isRowShownHidden reports
    // it.
    grid.setRowHeight(3, 0);

    QCOMPARE(grid.rowHeight(3), 0);
    QVERIFY(grid.isRowShownHidden(3));
    QVERIFY(grid.view()->isRowHidden(grid.model()->modelRowOf(3)));
    QVERIFY(!grid.isRowShownHidden(2));
    QVERIFY(!grid.isRowShownHidden(4));
    QCOMPARE(grid.textMatrix(3, 0), u"3"_s);
    QCOMPARE(grid.textMatrix(3, 1), u"1"_s);
    QCOMPARE(grid.textMatrix(4, 0), u"4"_s);

    // Column 1 got width 0 in shapeLikeLedgerList, so the view hides it too.
    QVERIFY(grid.view()->isColumnHidden(1));
    QCOMPARE(grid.view()->columnWidth(1), 0);
    QCOMPARE(grid.textMatrix(5, 1), u"0"_s);
    QVERIFY(!grid.view()->isColumnHidden(0));

    // A hidden row still takes texts and colours.
    grid.setTextMatrix(3, 4, u"after hiding"_s);
    paint(grid, 3, 4, Mark);
    QCOMPARE(grid.textMatrix(3, 4), u"after hiding"_s);
    QCOMPARE(grid.model()->backColor(3, 4), Mark);

    // Giving the column a width again shows it with its texts.
    grid.setColWidth(1, 600);
    QVERIFY(!grid.view()->isColumnHidden(1));
    // 600 twips show as 40 pixels, at 15 twips to a pixel.
    QCOMPARE(grid.view()->columnWidth(1), 40);
    QCOMPARE(grid.textMatrix(5, 1), u"0"_s);
}

void TestListGrid::settingRowsShowsEveryRowAgain()
{
    ListGrid grid;
    shapeLikeLedgerList(grid, 6);
    grid.setRowHeight(2, 0);
    grid.setRowHeight(6, 0);
    // Row heights are in twips as well: 600 makes a 40-pixel row.
    grid.setRowHeight(4, 600);
    QVERIFY(grid.isRowShownHidden(2));
    QCOMPARE(grid.view()->rowHeight(grid.model()->modelRowOf(4)), 40);

    // A refill of another file: its live records must not inherit hidden rows.
    grid.beginBatch();
    // setRows clears the row heights set before it, so earlier hidden rows come back. A height set
    // after setRows in the same batch still applies, as row 5 shows.
    grid.setRows(8);
    grid.setRowHeight(5, 0);
    grid.endBatch();

    for (int row = 1; row < 8; ++row)
        QCOMPARE(grid.isRowShownHidden(row), row == 5);
    // A row with no height of its own reports -1, and the view gives it its default section size.
    QCOMPARE(grid.rowHeight(2), -1);
    QCOMPARE(grid.view()->rowHeight(grid.model()->modelRowOf(4)),
             grid.view()->verticalHeader()->defaultSectionSize());

    // Without a batch too.
    grid.setRows(8);
    for (int row = 1; row < 8; ++row)
        QVERIFY(!grid.isRowShownHidden(row));
}

void TestListGrid::dataRolesGiveColourAndAlignment_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("expected");

    // Cell alignment 1, 4 and 7 map to left, centre and right, each vertically centred.
    QTest::newRow("1 left") << 1 << int(Qt::AlignLeft | Qt::AlignVCenter);
    QTest::newRow("4 centre") << 4 << int(Qt::AlignHCenter | Qt::AlignVCenter);
    QTest::newRow("7 right") << 7 << int(Qt::AlignRight | Qt::AlignVCenter);
}

void TestListGrid::dataRolesGiveColourAndAlignment()
{
    QFETCH(int, value);
    QFETCH(int, expected);

    ListGrid grid;
    shapeLikeLedgerList(grid, 4);
    align(grid, 3, 9, value);
    paint(grid, 3, 9, Mark);
    // The same style set on row 0 reaches the view through headerData, not through body data.
    align(grid, 0, 9, value);
    paint(grid, 0, 9, Header);

    QCOMPARE(bodyData(grid, 3, 9, Qt::TextAlignmentRole).toInt(), expected);
    QCOMPARE(qvariant_cast<QBrush>(bodyData(grid, 3, 9, Qt::BackgroundRole)).color(), Mark);
    const ListGridModel* model = grid.model();
    QCOMPARE(model->headerData(9, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), expected);
    QCOMPARE(
        qvariant_cast<QBrush>(model->headerData(9, Qt::Horizontal, Qt::BackgroundRole)).color(),
        Header);

    // Neighbours keep the view's defaults.
    QVERIFY(!bodyData(grid, 3, 8, Qt::TextAlignmentRole).isValid());
    QVERIFY(!bodyData(grid, 2, 9, Qt::BackgroundRole).isValid());
    QVERIFY(!model->headerData(1, Qt::Horizontal, Qt::BackgroundRole).isValid());
}

void TestListGrid::headerRowIsTheViewHeader()
{
    ListGrid grid;
    // Zero records still give the header and one empty body row, so the model has one row.
    shapeLikeLedgerList(grid, 0);
    grid.setTextMatrix(0, 0, u"整理番号"_s);
    grid.setTextMatrix(0, 4, u"委　嘱　者　住　所"_s);

    // An empty ledger: the header and one empty body row.
    QCOMPARE(grid.rows(), 2);
    QCOMPARE(grid.model()->rowCount(), 1);
    QCOMPARE(grid.model()->columnCount(), 15);
    QCOMPARE(grid.textMatrix(0, 4), u"委　嘱　者　住　所"_s);
    QCOMPARE(grid.model()->headerData(0, Qt::Horizontal).toString(), u"整理番号"_s);
    QCOMPARE(grid.textMatrix(1, 0), QString());
    QVERIFY(!grid.isRowShownHidden(1));
    QVERIFY(!grid.view()->horizontalHeader()->isHidden());
    QVERIFY(grid.view()->verticalHeader()->isHidden());

    // Without a fixed row every grid row is a body row.
    grid.setFixedRows(0);
    QCOMPARE(grid.model()->rowCount(), 2);
    QVERIFY(grid.view()->horizontalHeader()->isHidden());
    // With no fixed row, grid row 0 becomes model row 0, so the header text is now body data.
    QCOMPARE(grid.model()->data(grid.model()->index(0, 4)).toString(), u"委　嘱　者　住　所"_s);
    grid.setFixedRows(1);
    QCOMPARE(grid.model()->rowCount(), 1);
    // Turning the fixed row back on keeps widths: 4500 twips are 300 pixels, and column 1 stays at
    // 0.
    QCOMPARE(grid.colWidth(4), 4500);
    QCOMPARE(grid.view()->columnWidth(4), 300);
    QCOMPARE(grid.view()->columnWidth(1), 0);
}

void TestListGrid::headerStaysVisibleWhileScrolling()
{
    ListGrid grid;
    // The small window with 500 records needs a vertical scroll bar, so the view can scroll.
    grid.resize(640, 300);
    shapeLikeLedgerList(grid, 500);
    grid.setTextMatrix(0, 0, u"整理番号"_s);
    grid.setTextMatrix(500, 0, u"500"_s);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));

    QTableView* view = grid.view();
    const int headerHeight = view->horizontalHeader()->height();
    QVERIFY(headerHeight > 0);
    view->scrollToBottom();
    QVERIFY(view->verticalScrollBar()->value() > 0);
    QVERIFY(view->horizontalHeader()->isVisible());
    // The fixed row lives in the horizontal header, not in the scrolled body, so scrolling to the
    // last record neither moves it nor changes its height.
    QCOMPARE(view->horizontalHeader()->height(), headerHeight);
    // The last record's row is reachable and the header still reads row 0.
    const QModelIndex last = grid.model()->index(grid.model()->modelRowOf(500), 0);
    QVERIFY(view->viewport()->rect().intersects(view->visualRect(last)));
    QCOMPARE(grid.model()->headerData(0, Qt::Horizontal).toString(), u"整理番号"_s);
}

void TestListGrid::columnWidthsInPixels()
{
    ListGrid grid;
    shapeLikeLedgerList(grid, 1);
    // Pixels are the twips divided by 15 and truncated: 800 gives 53, 600 gives 40 and 5000 gives
    // 333.
    QCOMPARE(grid.view()->columnWidth(0), 53);   // 800 twips
    QCOMPARE(grid.view()->columnWidth(10), 40);  // 600 twips
    QCOMPARE(grid.view()->columnWidth(14), 333); // 5000 twips
    QCOMPARE(grid.colWidth(14), 5000);
    // Widths survive a refill.
    grid.setRows(30);
    QCOMPARE(grid.view()->columnWidth(0), 53);
    QCOMPARE(grid.view()->columnWidth(1), 0);
}

void TestListGrid::batchTellsViewsOnceAtTheEnd()
{
    ListGrid grid;
    shapeLikeLedgerList(grid, 2);
    ListGridModel* model = grid.model();
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);

    // Inside the batch, setRows(1001) and the 1000 rows of texts and alignments change only the
    // grid's own store.
    grid.beginBatch();
    grid.setRows(1001);
    for (int row = 1; row <= 1000; ++row) {
        grid.setRowTexts(row, {QString::number(row), u"0"_s});
        align(grid, row, 0, 7);
    }
    // Nothing reaches the views while the batch is open, not even on a turn of the event loop.
    QCoreApplication::processEvents();
    // The model still reports the 2 body rows it had before the batch.
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(inserted.count(), 0);
    QCOMPARE(changed.count(), 0);
    // The grid itself already answers with the new cells.
    QCOMPARE(grid.textMatrix(1000, 0), u"1000"_s);
    // endBatch announces everything at once: one rowsInserted for the new rows, and one
    // dataChanged covering model rows 0 to 999 across columns 0 to 14, with no model reset.
    grid.endBatch();

    QCOMPARE(model->rowCount(), 1000);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(reset.count(), 0);
    const auto topLeft = changed.first().at(0).value<QModelIndex>();
    const auto bottomRight = changed.first().at(1).value<QModelIndex>();
    QCOMPARE(topLeft, model->index(0, 0));
    QCOMPARE(bottomRight, model->index(999, 14));
    QCOMPARE(bodyData(grid, 1000, 0, Qt::DisplayRole).toString(), u"1000"_s);
    QCOMPARE(grid.view()->columnWidth(1), 0);

    // A grid that shrinks in a batch is told once as well.
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    grid.beginBatch();
    grid.setRows(10);
    grid.endBatch();
    QCOMPARE(removed.count(), 1);
    // 10 grid rows minus the header make 9 model rows.
    QCOMPARE(model->rowCount(), 9);
}

void TestListGrid::changesOutsideBatchReachTheViewOnce()
{
    ListGrid grid;
    shapeLikeLedgerList(grid, 20);
    ListGridModel* model = grid.model();
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    QSignalSpy headerChanged(model, &QAbstractItemModel::headerDataChanged);

    // Unmarking a whole list: every cell painted white, one cell at a time.
    for (int row = 1; row <= 20; ++row) {
        for (int col = 0; col < 15; ++col)
            paint(grid, row, col, White);
    }
    // A header change is announced through headerDataChanged, not dataChanged.
    grid.setTextMatrix(0, 3, u"法・個"_s);
    // No dataChanged is sent during the calls. The 300 single-cell paints are merged into one
    // announcement on a later turn of the event loop, covering model rows 0 to 19 and every
    // column.
    QCOMPARE(changed.count(), 0);
    QTRY_COMPARE(changed.count(), 1);
    QCOMPARE(changed.first().at(0).value<QModelIndex>(), model->index(0, 0));
    QCOMPARE(changed.first().at(1).value<QModelIndex>(), model->index(19, 14));
    QCOMPARE(headerChanged.count(), 1);

    // A later change is announced again, for its own cell.
    grid.setTextMatrix(7, 5, u"x"_s);
    QTRY_COMPARE(changed.count(), 2);
    // Grid row 7 is model row 6. The new announcement covers just this cell, so the earlier range
    // was not carried over.
    QCOMPARE(changed.last().at(0).value<QModelIndex>(), model->index(6, 5));
    QCOMPARE(changed.last().at(1).value<QModelIndex>(), model->index(6, 5));
}

void TestListGrid::userCannotEdit()
{
    ListGrid grid;
    grid.resize(640, 300);
    shapeLikeLedgerList(grid, 3);
    grid.setTextMatrix(2, 0, u"2"_s);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));

    QTableView* view = grid.view();
    const QModelIndex cell = grid.model()->index(grid.model()->modelRowOf(2), 0);
    // The model gives no editable flag. Double-click, F2, typing and Return must leave the text as
    // it was and open no editor.
    QVERIFY(!(grid.model()->flags(cell) & Qt::ItemIsEditable));
    const QPoint centre = view->visualRect(cell).center();
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, centre);
    QTest::keyClick(view, Qt::Key_F2);
    QTest::keyClicks(view, u"999"_s);
    QTest::keyClick(view, Qt::Key_Return);
    QCOMPARE(grid.textMatrix(2, 0), u"2"_s);
    QVERIFY(!view->isPersistentEditorOpen(cell));
    QCOMPARE(view->findChildren<QLineEdit*>().size(), 0);
}

void TestListGrid::sourceRowsAreMadeWhenShown()
{
    constexpr int Records = 20000;
    ListGrid grid;
    grid.resize(640, 300);
    auto source = std::make_shared<CountingSource>(Records);
    grid.beginBatch();
    shapeLikeLedgerList(grid, Records);
    // A source set at grid row 1 maps source index 0 to grid row 1, so grid row r reads source row
    // r-1.
    grid.setTextSource(1, source);
    grid.endBatch();
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // grab paints the widget, which makes the view ask for the texts of the visible rows.
    grid.grab();

    // A screenful of rows was made, not the list.
    QVERIFY(!source->asked.empty());
    // Only a screenful of the 20000 rows was requested, and source row 0 at the top is among them.
    QVERIFY2(source->asked.size() < 100, qPrintable(QString::number(source->asked.size())));
    QVERIFY(source->asked.count(0) == 1);

    // Any row reads exactly, in the grid and in the view.
    QCOMPARE(grid.textMatrix(15000, 4), u"r14999c4 "_s);
    QCOMPARE(bodyData(grid, Records, 14, Qt::DisplayRole).toString(), u"r19999c14 "_s);
    QCOMPARE(grid.textMatrix(1, 0), u"r0c0 "_s);
    // Scrolling to the end makes the rows there.
    source->asked.clear();
    // showRow scrolls the last grid row into view, so source row 19999 must be requested at the
    // next paint.
    grid.showRow(Records);
    grid.grab();
    QVERIFY(source->asked.count(Records - 1) == 1);
    QVERIFY(source->asked.size() < 100);
}

void TestListGrid::sourceTextsGiveWayToSetTexts()
{
    ListGrid grid;
    shapeLikeLedgerList(grid, 10);
    grid.setTextMatrix(3, 2, u"before"_s);
    grid.setTextMatrix(0, 2, u"見出し"_s);
    // The source covers grid rows from 1 on and replaces texts set there earlier. Row 0 keeps its
    // header text, and grid row 10 reads source row 9 even though the source has more rows.
    grid.setTextSource(1, std::make_shared<CountingSource>(20)); // more rows than the grid
    QCOMPARE(grid.textMatrix(3, 2), u"r2c2 "_s);
    QCOMPARE(grid.textMatrix(0, 2), u"見出し"_s);
    QCOMPARE(grid.textMatrix(10, 14), u"r9c14 "_s);

    // A text set afterwards wins, an empty one too.
    grid.setTextMatrix(4, 5, u"set"_s);
    // A text set later overrides the source in that one cell, and an empty text hides the source
    // text too. Neighbouring cells still read the source.
    grid.setTextMatrix(5, 5, QString());
    QCOMPARE(grid.textMatrix(4, 5), u"set"_s);
    QCOMPARE(grid.textMatrix(5, 5), QString());
    QCOMPARE(grid.textMatrix(5, 6), u"r4c6 "_s);

    // Clearing the first rows, a middle row and the last row.
    grid.clearTexts(1, 2);
    // clearTexts takes an inclusive range of grid rows and empties every column of those rows, set
    // texts and source texts alike.
    grid.clearTexts(6, 6);
    grid.clearTexts(10, 10);
    for (int row : {1, 2, 6, 10}) {
        for (int col = 0; col < 15; ++col)
            QCOMPARE(grid.textMatrix(row, col), QString());
    }
    QCOMPARE(grid.textMatrix(3, 0), u"r2c0 "_s);
    QCOMPARE(grid.textMatrix(7, 0), u"r6c0 "_s);
    QCOMPARE(grid.textMatrix(9, 14), u"r8c14 "_s);

    // Rows and columns cut off lose the source's texts as they lose set ones.
    grid.setRows(5);
    grid.setRows(11);
    grid.setCols(3);
    grid.setCols(15);
    // After shrinking to 5 rows and 3 columns and growing back, row 4 keeps the source's texts in
    // columns 0 to 2. Column 5 loses both the set text and the source's text, and row 7 is empty.
    QCOMPARE(grid.textMatrix(4, 0), u"r3c0 "_s);
    QCOMPARE(grid.textMatrix(4, 2), u"r3c2 "_s);
    QCOMPARE(grid.textMatrix(4, 5), QString());
    QCOMPARE(grid.textMatrix(7, 0), QString());
    QCOMPARE(grid.textMatrix(0, 2), u"見出し"_s);

    // A grid made new forgets the source.
    grid.clear();
    QCOMPARE(grid.textMatrix(3, 0), QString());
}

void TestListGrid::wholeRowColours()
{
    ListGrid grid;
    shapeLikeLedgerList(grid, 30);
    ListGridModel* model = grid.model();
    paint(grid, 5, 3, Refresh);
    // setRowsBackColor colours rows 1 to 30 inclusive and replaces the earlier colour of cell
    // (5,3). The header row is not touched.
    grid.setRowsBackColor(1, 30, White);
    QCoreApplication::processEvents();

    // The row colour replaces the cells' own, and a cell painted later wins over it.
    QCOMPARE(model->backColor(5, 3), White);
    QCOMPARE(model->backColor(30, 14), White);
    QVERIFY(!model->backColor(0, 3).isValid());
    // A cell painted after the row colour overrides it in that cell only.
    paint(grid, 7, 2, Refresh);
    QCOMPARE(model->backColor(7, 2), Refresh);
    QCOMPARE(model->backColor(7, 3), White);
    QCOMPARE(qvariant_cast<QBrush>(bodyData(grid, 7, 2, Qt::BackgroundRole)).color(), Refresh);
    QCOMPARE(qvariant_cast<QBrush>(bodyData(grid, 7, 4, Qt::BackgroundRole)).color(), White);

    // A mark moving from row 9 to row 24: everything unmarked, one row marked. Only the rows
    // whose colour changed are announced.
    grid.setRowsBackColor(9, 9, Mark);
    QCoreApplication::processEvents();
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    // Painting every row white and then marking row 24 is announced by net change. Row 7 loses its
    // Refresh cell, row 9 loses its mark and row 24 gains one, while rows already white are not
    // announced.
    grid.setRowsBackColor(1, 30, White);
    grid.setRowsBackColor(24, 24, Mark);
    QTRY_VERIFY(!changed.isEmpty());
    QCOMPARE(announcedRows(changed, model), (std::set<int>{7, 9, 24}));
    QCOMPARE(model->backColor(9, 0), White);
    QCOMPARE(model->backColor(24, 14), Mark);

    // Rows past the grid are left alone.
    grid.setRowsBackColor(29, 40, Mark);
    // Rows 31 to 40 do not exist, so only rows 29 and 30 take the colour and the grid is not
    // grown.
    QCOMPARE(model->backColor(30, 0), Mark);
    QCOMPARE(grid.rows(), 31);
}

void TestListGrid::columnAlignmentForBodyCells()
{
    ListGrid grid;
    shapeLikeLedgerList(grid, 5);
    // The column alignment applies to the body rows of column 0. A cell's own alignment overrides
    // it, and the header row keeps its own value.
    grid.setColAlignment(0, 7);
    align(grid, 3, 0, 4);
    align(grid, 0, 0, 1);
    QCOMPARE(grid.model()->alignment(1, 0), 7);
    QCOMPARE(grid.model()->alignment(5, 0), 7);
    QCOMPARE(grid.model()->alignment(3, 0), 4);
    QCOMPARE(grid.model()->alignment(0, 0), 1);
    QCOMPARE(grid.model()->alignment(2, 1), -1);
    QCOMPARE(bodyData(grid, 2, 0, Qt::TextAlignmentRole).toInt(),
             int(Qt::AlignRight | Qt::AlignVCenter));
    // Rows added later take the column's alignment too.
    grid.setRows(40);
    // Row 39, added after the column alignment was set, also reports 7.
    QCOMPARE(grid.model()->alignment(39, 0), 7);
}

// QTEST_MAIN creates the application that the views and signal spies need, then runs every private
// slot in turn.
QTEST_MAIN(TestListGrid)
#include "tst_listgrid.moc"
