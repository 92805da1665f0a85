/*
 * Shows a grid of cells as a read-only QTableView over a ListGridModel; the model maps grid rows
 * to view rows, and a grid row that maps to no view row is drawn as the table's header. Column
 * widths and row heights are kept in twips, where -1 means the default size and 0 means hidden.
 * They are applied at once, or, between beginBatch and endBatch, in a single applyGeometry pass.
 * Rows whose shape has been applied are listed in m_shapedRows, so that the next full pass can
 * reset them first. Row and Col choose the cell that the cell alignment and colour calls act on.
 */
#include "gui/platform/ListGrid.h"

#include "gui/platform/ListGridModel.h"

#include <QDebug>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

int twipsToPixels(int twips)
{
    // Rounds to the nearest pixel: 100 twips is 6.67 pixels, which gives 7.
    return qRound(twips / 15.0);
}

// A row header that paints works out where each resized row lies on screen, a pass over every
// row above it: hiding the deleted rows of a full list one by one took most of a second. Without
// updates it only records the sizes, and the table lays itself out once afterwards.
class QuietRowHeader final {
public:
    // The earlier updates state is stored, and the destructor restores it, so a header that was
    // already quiet stays quiet.
    explicit QuietRowHeader(QHeaderView* header)
        : m_header(header), m_updates(header->updatesEnabled())
    {
        m_header->setUpdatesEnabled(false);
    }
    ~QuietRowHeader() { m_header->setUpdatesEnabled(m_updates); }
    QuietRowHeader(const QuietRowHeader&) = delete;
    QuietRowHeader& operator=(const QuietRowHeader&) = delete;

private:
    QHeaderView* m_header;
    bool m_updates;
};

} // namespace

ListGrid::ListGrid(QWidget* parent)
    : QWidget(parent), m_model(new ListGridModel(this)), m_view(new QTableView(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);

    m_view->setModel(m_model);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A selection highlight would cover the row marks that show the current record.
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setWordWrap(false);
    m_view->setTextElideMode(Qt::ElideNone);
    m_view->setCornerButtonEnabled(false);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setMinimumSectionSize(1);
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // One line of text with a little air, as dense as a list of thousands of records needs.
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    m_view->horizontalHeader()->setMinimumSectionSize(1);
    m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->horizontalHeader()->setSectionsClickable(false);
    m_view->horizontalHeader()->setHighlightSections(false);

    // The view reports view rows; gridRowOf turns the clicked one back into the grid row number
    // that callers use.
    connect(m_view, &QTableView::clicked, this,
            [this](const QModelIndex& index) { emit rowClicked(m_model->gridRowOf(index.row())); });

    // The grid a new control starts with: two rows and two columns, the first of each fixed.
    m_model->setFixedRows(1);
    setCols(2);
    setRows(2);
}

ListGrid::~ListGrid() = default;

void ListGrid::setRows(int rows)
{
    // A negative count is refused with a warning and changes nothing.
    if (rows < 0) {
        qWarning() << "ListGrid: negative Rows" << rows;
        return;
    }
    m_model->setGridRows(rows);
    // Every row height goes back to -1, so heights that were set before a setRows call do not
    // survive it.
    m_rowHeights.assign(size_t(rows), -1);
    if (!inBatch())
        applyGeometry();
}

void ListGrid::clear()
{
    m_model->clearCells();
    // The grid keeps its size but forgets every width and height, and Row and Col go back to 0.
    m_colWidths.assign(m_colWidths.size(), -1);
    m_rowHeights.assign(m_rowHeights.size(), -1);
    m_row = 0;
    m_col = 0;
    if (!inBatch())
        applyGeometry();
}

int ListGrid::rows() const
{
    return m_model->gridRows();
}

void ListGrid::setCols(int cols)
{
    if (cols < 0) {
        qWarning() << "ListGrid: negative Cols" << cols;
        return;
    }
    m_model->setGridCols(cols);
    // resize keeps the widths of the existing columns and gives each new column -1, so, unlike
    // setRows, setCols keeps earlier widths.
    m_colWidths.resize(size_t(cols), -1);
    if (!inBatch())
        applyGeometry();
}

int ListGrid::cols() const
{
    return m_model->gridCols();
}

void ListGrid::setFixedRows(int fixedRows)
{
    // True only when the grid goes from having no header row to having one, or back.
    const bool headerChanges = (fixedRows > 0) != (m_model->headerRows() > 0);
    m_model->setFixedRows(fixedRows);
    // A new header row shifts every body row of the view, which forgets its row shapes.
    if (headerChanges && !inBatch()) {
        m_shapedRows.clear();
        applyGeometry();
    }
}

int ListGrid::fixedRows() const
{
    return m_model->fixedRows();
}

void ListGrid::setColWidth(int col, int twips)
{
    // Any width of 0 or more is stored for a column inside the current Cols; a width of 0 hides
    // the column.
    if (col < 0 || col >= cols() || twips < 0) {
        qWarning() << "ListGrid: ColWidth" << col << twips << "outside the grid";
        return;
    }
    m_colWidths[size_t(col)] = twips;
    if (!inBatch())
        applyColumn(col);
}

int ListGrid::colWidth(int col) const
{
    if (col < 0 || col >= cols())
        return -1;
    return m_colWidths[size_t(col)];
}

void ListGrid::setRowHeight(int row, int twips)
{
    if (row < 0 || row >= rows() || twips < 0) {
        qWarning() << "ListGrid: RowHeight" << row << twips << "outside the grid";
        return;
    }
    m_rowHeights[size_t(row)] = twips;
    if (!inBatch()) {
        const QuietRowHeader quiet(m_view->verticalHeader());
        applyRow(row);
    }
}

int ListGrid::rowHeight(int row) const
{
    if (row < 0 || row >= rows())
        return -1;
    return m_rowHeights[size_t(row)];
}

void ListGrid::setTextMatrix(int row, int col, const QString& text)
{
    m_model->setText(row, col, text);
}

QString ListGrid::textMatrix(int row, int col) const
{
    // A read outside the grid warns, but still returns whatever the model gives for that cell.
    if (!m_model->contains(row, col))
        qWarning() << "ListGrid: TextMatrix read outside the grid: row" << row << "col" << col;
    return m_model->text(row, col);
}

void ListGrid::setRowTexts(int row, const QStringList& texts)
{
    m_model->setRowTexts(row, texts);
}

void ListGrid::setTextSource(int firstRow, std::shared_ptr<const ListGridTextSource> source)
{
    m_model->setTextSource(firstRow, std::move(source));
}

void ListGrid::clearTexts(int firstRow, int lastRow)
{
    m_model->clearTexts(firstRow, lastRow);
}

void ListGrid::setRow(int row)
{
    // Row is stored even when it is out of range, after a warning, and later cell calls pass it on
    // to the model.
    if (row < 0 || row >= rows())
        qWarning() << "ListGrid: Row" << row << "outside the grid of" << rows() << "rows";
    m_row = row;
}

void ListGrid::setCol(int col)
{
    if (col < 0 || col >= cols())
        qWarning() << "ListGrid: Col" << col << "outside the grid of" << cols() << "columns";
    m_col = col;
}

void ListGrid::setCellAlignment(int value)
{
    // Acts on the cell at the current Row and Col, so those must be set first.
    m_model->setAlignment(m_row, m_col, value);
}

int ListGrid::cellAlignment() const
{
    return m_model->alignment(m_row, m_col);
}

void ListGrid::setCellBackColor(const QColor& color)
{
    m_model->setBackColor(m_row, m_col, color);
}

QColor ListGrid::cellBackColor() const
{
    return m_model->backColor(m_row, m_col);
}

void ListGrid::setRowsBackColor(int firstRow, int lastRow, const QColor& color)
{
    m_model->setRowsBackColor(firstRow, lastRow, color);
}

void ListGrid::setColAlignment(int col, int value)
{
    m_model->setColAlignment(col, value);
}

void ListGrid::beginBatch()
{
    m_model->beginBatch();
}

void ListGrid::endBatch()
{
    m_model->endBatch();
    // Geometry is applied only once the model reports that no batch is still open.
    if (!inBatch())
        applyGeometry();
}

void ListGrid::showRow(int row)
{
    // A grid row with no view row, such as the header, is ignored, as is a row beyond the view.
    const int modelRow = m_model->modelRowOf(row);
    if (modelRow < 0 || modelRow >= m_model->rowCount())
        return;
    // The column at the left edge of the view: scrolling to it moves the list up or down only.
    const int shownColumn = std::max(0, m_view->columnAt(0));
    m_view->scrollTo(m_model->index(modelRow, shownColumn), QAbstractItemView::EnsureVisible);
}

bool ListGrid::isRowShownHidden(int row) const
{
    const int modelRow = m_model->modelRowOf(row);
    // A header row counts as hidden when the table's horizontal header is hidden.
    if (modelRow < 0)
        return m_view->horizontalHeader()->isHidden();
    return m_view->isRowHidden(modelRow);
}

void ListGrid::applyColumn(int col)
{
    const int twips = m_colWidths[size_t(col)];
    // Width 0 hides the column; -1 shows it at the header's default width; any other width is
    // converted from twips.
    if (twips == 0) {
        m_view->setColumnHidden(col, true);
        return;
    }
    m_view->setColumnHidden(col, false);
    m_view->setColumnWidth(col, twips < 0 ? m_view->horizontalHeader()->defaultSectionSize()
                                          : twipsToPixels(twips));
}

void ListGrid::applyRow(int row)
{
    const int twips = m_rowHeights[size_t(row)];
    const int modelRow = m_model->modelRowOf(row);
    // This grid row is the header: height 0 hides the horizontal header, a positive height fixes
    // its height, and -1 leaves its height as it is.
    if (modelRow < 0) {
        m_view->horizontalHeader()->setVisible(twips != 0);
        if (twips > 0)
            m_view->horizontalHeader()->setFixedHeight(twipsToPixels(twips));
        return;
    }
    QHeaderView* header = m_view->verticalHeader();
    if (twips == 0) {
        m_view->setRowHidden(modelRow, true);
    } else {
        m_view->setRowHidden(modelRow, false);
        header->resizeSection(modelRow,
                              twips < 0 ? header->defaultSectionSize() : twipsToPixels(twips));
    }
    // Each row given a height of 0 or more is remembered, so that applyGeometry can undo it; rows
    // at -1 already have the default shape.
    if (twips >= 0)
        m_shapedRows.append(row);
}

void ListGrid::applyGeometry()
{
    QHeaderView* header = m_view->verticalHeader();
    const QuietRowHeader quiet(header);
    // Rows shaped earlier are first made visible again at the default height, so a row whose
    // height has since gone back to -1 does not keep its old shape.
    const int bodyRows = m_model->rowCount();
    for (int row : std::as_const(m_shapedRows)) {
        const int modelRow = m_model->modelRowOf(row);
        // A remembered row that now maps outside the view's rows, for example after Rows shrank,
        // is skipped.
        if (modelRow >= 0 && modelRow < bodyRows) {
            m_view->setRowHidden(modelRow, false);
            header->resizeSection(modelRow, header->defaultSectionSize());
        }
    }
    m_shapedRows.clear();
    // The header is shown only if there is a header row, and its height is freed, before applyRow
    // may hide it or fix its height again.
    m_view->horizontalHeader()->setVisible(m_model->headerRows() > 0);
    m_view->horizontalHeader()->setMinimumHeight(0);
    m_view->horizontalHeader()->setMaximumHeight(QWIDGETSIZE_MAX);

    for (int col = 0; col < cols(); ++col)
        applyColumn(col);
    // Only rows with a stored height are applied; rows at -1 were reset above.
    for (int row = 0; row < rows(); ++row) {
        if (m_rowHeights[size_t(row)] >= 0)
            applyRow(row);
    }
}

bool ListGrid::inBatch() const
{
    return m_model->inBatch();
}
