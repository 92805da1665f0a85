// The list of all records of the shown file: one row per record, in record order, so that row
// n always holds record n. Deleted records keep their row, hidden unless the list is to show
// them (削除したものも表示), and then shaded.
#include "gui/ledger/LedgerWindow.h"

#include "core/ledger/ListRows.h"
#include "core/ledger/ListTexts.h"
#include "gui/platform/ListGrid.h"
#include "gui/platform/ListGridTextSource.h"

#include <QLabel>
#include <QPushButton>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

const QColor HeaderColor(221, 238, 176);
// "0" or "1" under 削除.
constexpr int DeletedColumnTwips = 600;

// The list's rows, made from the shown records' bytes when the grid shows or reads them.
class RecordRows final : public ListGridTextSource {
public:
    explicit RecordRows(std::shared_ptr<const ListRows> rows) : m_rows(std::move(rows)) {}
    int rowCount() const override { return m_rows->count(); }
    QString text(int index, int col) const override { return m_rows->text(index, col); }

private:
    std::shared_ptr<const ListRows> m_rows;
};

// The header row, the columns' widths and the alignments of the record rows. A list that shows
// deleted records as rows of their own shows their deletion column too.
void shapeGrid(ListGrid* grid, qint32 records, bool deletedShown)
{
    const auto& columns = ListTexts::columns();
    grid->setRows(records == 0 ? 2 : records + 1);
    grid->setFixedRows(1);
    grid->setCols(ListTexts::ColumnCount);
    grid->setRowTexts(0, ListTexts::headerTexts());
    for (int col = 0; col < ListTexts::ColumnCount; ++col) {
        const ListTexts::Column& column = columns[static_cast<size_t>(col)];
        grid->setColWidth(col, col == ListTexts::DeletedColumn && deletedShown ? DeletedColumnTwips
                                                                               : column.widthTwips);
        if (col != ListTexts::DeletedColumn) {
            grid->setCol(col);
            grid->setRow(0);
            grid->setCellAlignment(static_cast<int>(ListTexts::Alignment::CenterCenter));
            grid->setCellBackColor(HeaderColor);
        }
        // Every record row aligned alike: one alignment per column, not one per cell.
        if (column.bodyAlignment != ListTexts::Alignment::None && records > 0)
            grid->setColAlignment(col, static_cast<int>(column.bodyAlignment));
    }
}

} // namespace

void LedgerWindow::FillGrid()
{
    // One read of every record rather than one per record: a full ledger has 32,766. The list
    // keeps their bytes and makes its texts when shown. An empty list reads nothing, so a view of
    // no file or of a period just closed into a year file fills without one; its one body row is
    // empty.
    const qint32 records = m_shown.count();
    StoreResult<QByteArray> read = records == 0
                                       ? StoreResult<QByteArray>::success(QByteArray())
                                       : m_store.readRecords(m_shown.ledgerView(), 1, records);
    // A sifted list's rows are about to be other records: their marks go with the old rows.
    if (m_shown.isFiltered())
        UnhighlightAll();
    m_shown.fill(read.ok() ? std::move(read.value()) : QByteArray());
    m_shown.setCurrent(1);
    listShown();
    if (!read.ok())
        reportFailure(read.reason());
    if (m_shown.isFiltered())
        followShownRecord();
}

void LedgerWindow::listShown()
{
    // A list of every record has a row for each record counted, read or not; a sifted list a row
    // for each record found.
    const qint32 rows = m_shown.isFiltered() ? m_shown.listedRows() : m_shown.count();
    ListGrid* grid = m_ui.MSFGrid;
    grid->beginBatch();
    shapeGrid(grid, rows, m_shown.showsDeletedRows());
    if (rows == 0)
        grid->setRowTexts(1, QStringList(ListTexts::ColumnCount, QString()));
    else if (m_shown.listedRows() > 0)
        grid->setTextSource(1, std::make_shared<RecordRows>(m_shown.rows()));
    // Deleted rows are hidden unless the sifted list takes them in or the clerk asked to see
    // them (削除したものも表示).
    if (!m_shown.showsDeletedRows() && !showsDeleted()) {
        for (qint32 row = 1; row <= m_shown.listedRows(); ++row) {
            if (m_shown.isDeleted(row))
                grid->setRowHeight(row, 0);
        }
    }
    grid->endBatch();
    showFilterCount();
}

void LedgerWindow::ClearGrid()
{
    // The last record row keeps its texts.
    m_ui.MSFGrid->clearTexts(1, m_shown.count() - 1);
}

void LedgerWindow::cmd_Show_Click()
{
    // A list marked out of date may have been empty when it was read: it is read all the same.
    if (!m_ui.lbl_Stale->isVisible() && !RequireRecords())
        return;
    emit listToBeRead();
    // Another file shown (a year file, the history) is counted and listed itself, never read
    // past its end, and keeps the commands of its view switched off.
    const std::optional<qint32> count = countShownFile();
    if (!count)
        return;
    if (m_shown.view() == ViewMode::DataView)
        noteDataFileRead();
    m_shown.setCount(*count);
    FillGrid();
    m_ui.lbl_Stale->setVisible(m_changesUnheard);
    applyCommandState(CommandState::Shown);
    if (m_shown.view() == ViewMode::YearFileView)
        applyCommandState(CommandState::YearFileOpened);
    else if (m_shown.view() == ViewMode::AllPeriodsView)
        applyCommandState(CommandState::AllPeriodsOpened);
    // The filter stays: the records read anew are sifted by it.
    if (m_shown.isFiltered())
        applyCommandState(CommandState::Filtered);
}

void LedgerWindow::markStale()
{
    if (isVisible())
        m_ui.lbl_Stale->show();
}

void LedgerWindow::setChangesUnheard(bool unheard, const QString& reason)
{
    m_changesUnheard = unheard;
    m_ui.lbl_Stale->setText(
        unheard ? u"他の端末の変更を受け取れません。「表示」で読み直してください。"_s
                : u"他の端末で変更がありました。「表示」で読み直してください。"_s);
    m_ui.lbl_Stale->setToolTip(reason);
    if (unheard && isVisible())
        m_ui.lbl_Stale->show();
}
