// The list of all records of the shown file: one row per record, in record order, so that row
// n always holds record n. Deleted records keep their row, hidden.
#include "gui/ledger/LedgerWindow.h"

#include "core/ledger/ListRows.h"
#include "core/ledger/ListTexts.h"
#include "core/store/LedgerFile.h"
#include "core/store/NumberText.h"
#include "gui/platform/ListGrid.h"
#include "gui/platform/ListGridTextSource.h"

#include <QPushButton>

#include <memory>

namespace {

const QColor HeaderColor(221, 238, 176);

// The list's rows of the records read, made when the list shows or reads them.
class RecordRows final : public ListGridTextSource {
public:
    explicit RecordRows(QByteArray records) : m_rows(std::move(records)) {}
    int rowCount() const override { return m_rows.count(); }
    QString text(int index, int col) const override { return m_rows.text(index, col); }

private:
    ListRows m_rows;
};

} // namespace

void LedgerWindow::FillGrid()
{
    ListGrid* grid = m_ui.MSFGrid;
    const auto& columns = ListTexts::columns();
    const int records = static_cast<int>(m_state.RecordCount);

    grid->beginBatch();
    grid->setRows(records == 0 ? 2 : records + 1);
    grid->setFixedCols(0);
    grid->setFixedRows(1);
    grid->setCols(ListTexts::ColumnCount);
    for (int col = 0; col < ListTexts::ColumnCount; ++col)
        grid->setColWidth(col, columns[static_cast<size_t>(col)].widthTwips);
    grid->setRowTexts(0, ListTexts::headerTexts());
    for (int col = 0; col < ListTexts::ColumnCount; ++col) {
        if (col == ListTexts::DeletedColumn)
            continue;
        grid->setCol(col);
        grid->setRow(0);
        grid->setCellAlignment(static_cast<int>(ListTexts::Alignment::CenterCenter));
        grid->setCellBackColor(HeaderColor);
    }
    // Every record row aligned alike: one alignment per column, not one per cell.
    for (int col = 0; col < ListTexts::ColumnCount; ++col) {
        const auto alignment = columns[static_cast<size_t>(col)].bodyAlignment;
        if (alignment != ListTexts::Alignment::None && records > 0)
            grid->setColAlignment(col, static_cast<int>(alignment));
    }

    // One read of the whole file rather than one open per record: a full ledger has 32,766.
    // The rows keep the file's bytes and make their texts when shown. An empty list reads
    // nothing, so a view of no file or of a data file just closed into a year file fills
    // without one; its one body row is empty.
    m_state.CurrentRecord = 1;
    QString failure;
    m_listedData.reset();
    // The current period comes from the store that keeps it; a year file or the history as the
    // files hold them.
    const auto listed = [&]() {
        if (m_vars.ViewMode != ViewMode::DataView)
            return LedgerFile(shownFilePath()).readRecordsBytes(1, records);
        StoreResult<QByteArray> read = m_store.readRecords(LedgerView::current(), 1, records);
        return read.ok() ? Result<QByteArray>::success(std::move(read.value()))
                         : Result<QByteArray>::failure(read.reason());
    };
    if (records == 0) {
        grid->setRowTexts(1, QStringList(ListTexts::ColumnCount, QString()));
    } else if (Result<QByteArray> read = listed(); read.ok()) {
        // What the list shows of the data file, for the deletion that names a row of it.
        if (m_vars.ViewMode == ViewMode::DataView)
            m_listedData = qHash(read.value());
        grid->setTextSource(1, std::make_shared<RecordRows>(std::move(read.value())));
    } else {
        failure = read.reason();
    }
    m_state.CurrentRecord = 1;

    for (int row = 1; row <= records; ++row) {
        if (NumberText::toWholeNumber(grid->textMatrix(row, ListTexts::DeletedColumn)) == 1)
            grid->setRowHeight(row, 0);
    }
    grid->endBatch();
    if (!failure.isEmpty())
        reportFailure(failure);
}

void LedgerWindow::ClearGrid()
{
    // The last record row keeps its texts.
    m_ui.MSFGrid->clearTexts(1, m_state.RecordCount - 1);
}

void LedgerWindow::cmd_Show_Click()
{
    RequireRecords();
    if (m_vars.NoRecordFlag)
        return;
    // Another file shown (a year file, the history) is counted and listed itself, never read
    // past its end, and keeps the commands of its view switched off.
    const std::optional<qint32> count = countShownFile();
    if (!count)
        return;
    if (m_vars.ViewMode == ViewMode::DataView)
        noteDataFileRead();
    m_state.RecordCount = *count;
    FillGrid();
    applyCommandState(CommandState::Shown);
    if (m_vars.ViewMode == ViewMode::YearFileView)
        applyCommandState(CommandState::YearFileOpened);
    else if (m_vars.ViewMode == ViewMode::AllPeriodsView)
        applyCommandState(CommandState::AllPeriodsOpened);
}
