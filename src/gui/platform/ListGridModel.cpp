/*
 * Implements the grid model's cells and how views learn of changes. Texts set cell by cell sit in
 * a hash keyed by row and column packed into one number, and a shared text source may supply one
 * block of rows. Colours and alignments sit in row styles that only grow, with a column alignment
 * as fallback. Every setter stores its value and then calls markDirty, which collects row ranges
 * and queues one flush to the event loop. publishSize tells views of size changes, and inside a
 * batch both size and flush wait for endBatch.
 */
#include "gui/platform/ListGridModel.h"

#include <QBrush>
#include <QDebug>

#include <algorithm>

namespace {

// More separate row ranges than this are announced as the one range that spans them.
constexpr size_t MaxDirtyRanges = 32;

// An invalid colour maps to 0, so storing it reads back as no colour. Any valid colour gets a full
// alpha byte, so a valid colour is never stored as 0.
QRgb storedColor(const QColor& color)
{
    // Cell colours are plain RGB values; keeping them opaque leaves 0 free for "never set".
    return color.isValid() ? (color.rgb() | 0xff000000u) : 0;
}

} // namespace

ListGridModel::ListGridModel(QObject* parent) : QAbstractTableModel(parent) {}

// Shrinking drops the texts of the lost rows and trims the source block to fit. Row styles stay,
// so a row that comes back keeps its colour. Example: 10 rows cut to 5 drop the texts of rows 5 to
// 9, and a source block ending at 8 now ends at 5.
void ListGridModel::setGridRows(int rows)
{
    if (rows < 0) {
        qWarning() << "ListGridModel: negative row count" << rows;
        return;
    }
    if (rows == m_rows)
        return;
    if (rows < m_rows) {
        dropTexts([rows](int row, int) { return row < rows; });
        m_sourceEnd = std::min(m_sourceEnd, rows);
    }
    m_rows = rows;
    publishSize();
}

void ListGridModel::setGridCols(int cols)
{
    if (cols < 0) {
        qWarning() << "ListGridModel: negative column count" << cols;
        return;
    }
    if (cols == m_cols)
        return;
    // Shrinking drops texts past the new last column, and source columns are cut to match. Column
    // alignments are kept.
    if (cols < m_cols) {
        dropTexts([cols](int, int col) { return col < cols; });
        m_sourceCols = std::min(m_sourceCols, cols);
    }
    m_cols = cols;
    publishSize();
}

void ListGridModel::setFixedRows(int fixedRows)
{
    if (fixedRows < 0) {
        qWarning() << "ListGridModel: negative fixed row count" << fixedRows;
        return;
    }
    if (fixedRows == m_fixedRows)
        return;
    // Only a change between zero and non-zero fixed rows moves the header row. publishSize then
    // resets the views.
    m_fixedRows = fixedRows;
    publishSize();
}

bool ListGridModel::contains(int row, int col) const
{
    return row >= 0 && row < m_rows && col >= 0 && col < m_cols;
}

// Callers only pass cells already inside the grid, so a negative column is not checked here.
bool ListGridModel::fromSource(int row, int col) const
{
    return row >= m_sourceBegin && row < m_sourceEnd && col < m_sourceCols;
}

// erase() returns the next entry, so the iterator only advances when the text is kept.
template <typename Keep> void ListGridModel::dropTexts(Keep keep)
{
    for (auto it = m_texts.begin(); it != m_texts.end();) {
        const auto [row, col] = cellOfKey(it.key());
        if (keep(row, col))
            ++it;
        else
            it = m_texts.erase(it);
    }
}

// An empty text off the source is removed, not stored, which keeps the hash holding only non-empty
// cells.
void ListGridModel::storeText(int row, int col, const QString& text)
{
    // An empty text over a source row is kept: it hides the source's text.
    if (text.isEmpty() && !fromSource(row, col))
        m_texts.remove(textKey(row, col));
    else
        m_texts.insert(textKey(row, col), text);
}

// A text set on the cell comes first, then the source, then empty. The source index counts from
// m_sourceOrigin, which clearTexts never moves. Example: with origin 2 and begin moved to 5, grid
// row 5 still reads source row 3.
QString ListGridModel::text(int row, int col) const
{
    if (!contains(row, col))
        return QString();
    const auto set = m_texts.constFind(textKey(row, col));
    if (set != m_texts.cend())
        return set.value();
    if (fromSource(row, col))
        return m_source->text(row - m_sourceOrigin, col);
    return QString();
}

void ListGridModel::setText(int row, int col, const QString& text)
{
    if (!checkCell(row, col, "setText"))
        return;
    storeText(row, col, text);
    markDirty(row, col);
}

void ListGridModel::setRowTexts(int row, const QStringList& texts)
{
    if (!checkCell(row, 0, "setRowTexts"))
        return;
    // Texts past the grid's columns are ignored. The whole row span is then announced as one
    // range.
    const int count = int(std::min<qsizetype>(texts.size(), m_cols));
    if (count == 0)
        return;
    for (int col = 0; col < count; ++col)
        storeText(row, col, texts.at(col));
    markDirty(row, row, 0, count - 1);
}

void ListGridModel::setTextSource(int firstRow, std::shared_ptr<const ListGridTextSource> source)
{
    if (!source || !checkCell(firstRow, 0, "setTextSource"))
        return;
    // The block ends at the smaller of the source's length and the grid. Example: 100 rows,
    // firstRow 1 and a source of 500 rows give lastRow 99. A source of 0 rows leaves an empty
    // block.
    const int lastRow = std::min(m_rows, firstRow + source->rowCount()) - 1;
    m_source = std::move(source);
    m_sourceOrigin = firstRow;
    m_sourceBegin = firstRow;
    m_sourceEnd = lastRow + 1;
    // The source's columns are fixed at the grid's width now. Its block replaces any earlier one,
    // and texts set inside the block are dropped so the source shows through.
    m_sourceCols = m_cols;
    dropTexts([firstRow, lastRow](int row, int) { return row < firstRow || row > lastRow; });
    if (lastRow >= firstRow)
        markDirty(firstRow, lastRow, 0, m_cols - 1);
}

// Clearing can trim the source block at its start or end, or punch a hole in it. Example with a
// block [10, 50): clearing 10 to 19 moves begin to 20, and clearing 40 to 60 moves end to 40.
// Clearing 20 to 29 stores empty texts there, which win over the source.
void ListGridModel::clearTexts(int firstRow, int lastRow)
{
    firstRow = std::max(firstRow, 0);
    lastRow = std::min(lastRow, m_rows - 1);
    if (firstRow > lastRow || m_cols == 0)
        return;
    dropTexts([firstRow, lastRow](int row, int) { return row < firstRow || row > lastRow; });
    if (firstRow < m_sourceEnd && lastRow >= m_sourceBegin) {
        if (firstRow <= m_sourceBegin && lastRow >= m_sourceEnd - 1) {
            m_sourceEnd = m_sourceBegin;
        } else if (firstRow <= m_sourceBegin) {
            m_sourceBegin = lastRow + 1;
        } else if (lastRow >= m_sourceEnd - 1) {
            m_sourceEnd = firstRow;
        } else {
            // A hole in the middle of the source: its cells are emptied one by one.
            for (int row = firstRow; row <= lastRow; ++row) {
                for (int col = 0; col < m_sourceCols; ++col)
                    m_texts.insert(textKey(row, col), QString());
            }
        }
    }
    // Once no rows read the source, it is released and its bounds reset.
    if (m_sourceBegin >= m_sourceEnd) {
        m_source.reset();
        m_sourceBegin = m_sourceEnd = m_sourceCols = 0;
    }
    markDirty(firstRow, lastRow, 0, m_cols - 1);
}

ListGridModel::RowStyle& ListGridModel::rowStyle(int row)
{
    // Grows the style vector to reach the row; rows in between get default styles.
    if (size_t(row) >= m_rowStyles.size())
        m_rowStyles.resize(size_t(row) + 1);
    return m_rowStyles[size_t(row)];
}

ListGridModel::CellStyle& ListGridModel::cellStyle(int row, int col)
{
    std::vector<CellStyle>& cells = rowStyle(row).cells;
    // A row's cell list is sized to at least the grid's width, so later columns of the same row
    // rarely resize it again.
    if (size_t(col) >= cells.size())
        cells.resize(size_t(std::max(col + 1, m_cols)));
    return cells[size_t(col)];
}

const ListGridModel::CellStyle* ListGridModel::cellStyleIfAny(int row, int col) const
{
    if (size_t(row) >= m_rowStyles.size())
        return nullptr;
    const std::vector<CellStyle>& cells = m_rowStyles[size_t(row)].cells;
    return size_t(col) < cells.size() ? &cells[size_t(col)] : nullptr;
}

// A cell's own colour wins over its row's colour. 0 from both means no colour.
QRgb ListGridModel::colorOf(int row, int col) const
{
    if (const CellStyle* cell = cellStyleIfAny(row, col); cell && cell->color != 0)
        return cell->color;
    return size_t(row) < m_rowStyles.size() ? m_rowStyles[size_t(row)].color : 0;
}

QColor ListGridModel::backColor(int row, int col) const
{
    if (!contains(row, col))
        return QColor();
    const QRgb rgb = colorOf(row, col);
    return rgb == 0 ? QColor() : QColor::fromRgb(rgb);
}

void ListGridModel::setBackColor(int row, int col, const QColor& color)
{
    if (!checkCell(row, col, "setBackColor"))
        return;
    const QRgb rgb = storedColor(color);
    // Nothing changes if the shown colour already equals the new one, so no repaint is queued.
    if (colorOf(row, col) == rgb)
        return;
    const QRgb rowColor = size_t(row) < m_rowStyles.size() ? m_rowStyles[size_t(row)].color : 0;
    // A cell of the row's own colour needs no colour of its own.
    cellStyle(row, col).color = rgb == rowColor ? 0 : rgb;
    markDirty(row, col);
}

void ListGridModel::setRowsBackColor(int firstRow, int lastRow, const QColor& color)
{
    // A range outside the grid is warned about and clipped to it. It is not refused.
    if (firstRow < 0 || lastRow >= m_rows) {
        qWarning() << "ListGridModel: setRowsBackColor outside the grid: rows" << firstRow << "to"
                   << lastRow << "of" << m_rows;
        firstRow = std::max(firstRow, 0);
        lastRow = std::min(lastRow, m_rows - 1);
    }
    if (firstRow > lastRow)
        return;
    const QRgb rgb = storedColor(color);
    // Called once so that every row up to lastRow exists before the loop indexes m_rowStyles
    // directly.
    rowStyle(lastRow); // room for every row of the range
    for (int row = firstRow; row <= lastRow; ++row) {
        RowStyle& style = m_rowStyles[size_t(row)];
        // A row is repainted only if its shown colour changes. Example: a blue row with no cell
        // colours, set to blue again, is not announced.
        bool changes = style.color != rgb;
        for (CellStyle& cell : style.cells) {
            if (cell.color != 0) {
                changes = changes || cell.color != rgb;
                cell.color = 0;
            }
        }
        style.color = rgb;
        if (changes)
            markDirty(row, row, 0, m_cols - 1);
    }
}

int ListGridModel::alignment(int row, int col) const
{
    if (!contains(row, col))
        return -1;
    if (const CellStyle* cell = cellStyleIfAny(row, col); cell && cell->align >= 0)
        return cell->align;
    // The column alignment covers rows from m_fixedRows onward, so every fixed row keeps its own
    // alignment or none. Padding entries of m_colAligns are -1, which means none.
    if (row >= m_fixedRows && size_t(col) < m_colAligns.size())
        return m_colAligns[size_t(col)];
    return -1;
}

void ListGridModel::setAlignment(int row, int col, int value)
{
    if (!checkCell(row, col, "setAlignment"))
        return;
    if (value < 0 || value > 9) {
        qWarning() << "ListGridModel: alignment value out of range" << value;
        return;
    }
    if (alignment(row, col) == value)
        return;
    cellStyle(row, col).align = static_cast<signed char>(value);
    markDirty(row, col);
}

void ListGridModel::setColAlignment(int col, int value)
{
    // Row 0 only serves to check the column. The call is refused while the grid has no rows.
    if (!checkCell(0, col, "setColAlignment"))
        return;
    if (value < 0 || value > 9) {
        qWarning() << "ListGridModel: alignment value out of range" << value;
        return;
    }
    if (size_t(col) >= m_colAligns.size())
        m_colAligns.resize(size_t(col) + 1, -1);
    m_colAligns[size_t(col)] = static_cast<signed char>(value);
    // The whole column is announced, because every body cell without its own alignment may change.
    markDirty(0, m_rows - 1, col, col);
}

Qt::Alignment ListGridModel::toQtAlignment(int value)
{
    switch (value) {
    case 0:
        return Qt::AlignLeft | Qt::AlignTop;
    case 1:
        return Qt::AlignLeft | Qt::AlignVCenter;
    case 2:
        return Qt::AlignLeft | Qt::AlignBottom;
    case 3:
        return Qt::AlignHCenter | Qt::AlignTop;
    case 4:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case 5:
        return Qt::AlignHCenter | Qt::AlignBottom;
    case 6:
        return Qt::AlignRight | Qt::AlignTop;
    case 7:
        return Qt::AlignRight | Qt::AlignVCenter;
    case 8:
        return Qt::AlignRight | Qt::AlignBottom;
    // Value 9 and anything out of range fall back to left, centred vertically.
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

void ListGridModel::beginBatch()
{
    ++m_batchDepth;
}

void ListGridModel::endBatch()
{
    if (m_batchDepth == 0) {
        qWarning() << "ListGridModel: endBatch without beginBatch";
        return;
    }
    // Only the outermost endBatch acts. It announces the size, then the whole grid, right away
    // instead of through the queue.
    if (--m_batchDepth > 0)
        return;
    publishSize();
    markAllDirty();
    flushChanges();
}

void ListGridModel::clearCells()
{
    m_texts.clear();
    m_source.reset();
    m_sourceOrigin = m_sourceBegin = m_sourceEnd = m_sourceCols = 0;
    m_rowStyles.clear();
    m_colAligns.clear();
    // Marking the whole grid replaces any pending ranges, and the flush runs at once.
    markAllDirty();
    flushChanges();
}

int ListGridModel::rowCount(const QModelIndex& parent) const
{
    // Views get the size last announced, not m_rows, so they never see a count they were not told
    // about.
    return parent.isValid() ? 0 : m_shownRows;
}

int ListGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_shownCols;
}

QVariant ListGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    // During a batch the grid may already be smaller than what the views know.
    return cellData(index.row() + m_shownHeaderRows, index.column(), role);
}

QVariant ListGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || m_shownHeaderRows == 0)
        return QVariant();
    // The header's columns are the cells of grid row 0.
    return cellData(0, section, role);
}

Qt::ItemFlags ListGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Never editable: the list shows the file, the user cannot change it here.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

QVariant ListGridModel::cellData(int row, int col, int role) const
{
    if (!contains(row, col))
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return text(row, col);
    case Qt::BackgroundRole: {
        const QRgb rgb = colorOf(row, col);
        if (rgb == 0)
            return QVariant();
        return QBrush(QColor::fromRgb(rgb));
    }
    case Qt::TextAlignmentRole: {
        const int value = alignment(row, col);
        if (value < 0)
            return QVariant();
        return int(toQtAlignment(value));
    }
    default:
        return QVariant();
    }
}

bool ListGridModel::checkCell(int row, int col, const char* operation) const
{
    if (contains(row, col))
        return true;
    qWarning() << "ListGridModel:" << operation << "outside the grid: row" << row << "col" << col
               << "of" << m_rows << "x" << m_cols;
    return false;
}

void ListGridModel::publishSize()
{
    if (inBatch())
        return;
    const int headerRows = this->headerRows();
    const int bodyRows = std::max(0, m_rows - headerRows);
    // Otherwise columns are inserted or removed at the right edge, and then rows at the bottom.
    // Example: 10 grid rows with a header and 5 shown body rows insert model rows 5 to 8.
    if (headerRows != m_shownHeaderRows) {
        // Every body row moves by one: the views have to start over.
        beginResetModel();
        m_shownHeaderRows = headerRows;
        m_shownRows = bodyRows;
        m_shownCols = m_cols;
        endResetModel();
        return;
    }
    if (m_cols > m_shownCols) {
        beginInsertColumns(QModelIndex(), m_shownCols, m_cols - 1);
        m_shownCols = m_cols;
        endInsertColumns();
    } else if (m_cols < m_shownCols) {
        beginRemoveColumns(QModelIndex(), m_cols, m_shownCols - 1);
        m_shownCols = m_cols;
        endRemoveColumns();
    }
    if (bodyRows > m_shownRows) {
        beginInsertRows(QModelIndex(), m_shownRows, bodyRows - 1);
        m_shownRows = bodyRows;
        endInsertRows();
    } else if (bodyRows < m_shownRows) {
        beginRemoveRows(QModelIndex(), bodyRows, m_shownRows - 1);
        m_shownRows = bodyRows;
        endRemoveRows();
    }
}

void ListGridModel::markDirty(int top, int bottom, int left, int right)
{
    if (top > bottom || left > right)
        return;
    if (m_dirtyRows.empty()) {
        m_dirtyLeft = left;
        m_dirtyRight = right;
        m_dirtyRows.emplace_back(top, bottom);
    } else {
        m_dirtyLeft = std::min(m_dirtyLeft, left);
        m_dirtyRight = std::max(m_dirtyRight, right);
        std::pair<int, int>& last = m_dirtyRows.back();
        // A range that overlaps or touches the last one is merged into it. Example: last (4, 6)
        // plus (7, 7) becomes (4, 7), while (2, 2) after it starts a new range. The columns
        // announced are the union over all ranges.
        if (top <= last.second + 1 && bottom >= last.first - 1) {
            last.first = std::min(last.first, top);
            last.second = std::max(last.second, bottom);
        } else if (m_dirtyRows.size() < MaxDirtyRanges) {
            m_dirtyRows.emplace_back(top, bottom);
        } else {
            // Past 32 ranges, all of them collapse into one range that spans them.
            for (const auto& [first, lastRow] : m_dirtyRows) {
                top = std::min(top, first);
                bottom = std::max(bottom, lastRow);
            }
            m_dirtyRows.assign(1, {top, bottom});
        }
    }
    // At most one flush is queued at a time. Inside a batch none is queued, because endBatch
    // flushes everything.
    if (inBatch() || m_flushScheduled)
        return;
    m_flushScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The queued call runs once control returns to the event loop. If a batch began
            // meanwhile, it leaves the flush to that batch's endBatch.
            m_flushScheduled = false;
            if (!inBatch())
                flushChanges();
        },
        Qt::QueuedConnection);
}

void ListGridModel::markAllDirty()
{
    if (m_rows == 0 || m_cols == 0)
        return;
    m_dirtyRows.assign(1, {0, m_rows - 1});
    m_dirtyLeft = 0;
    m_dirtyRight = m_cols - 1;
}

void ListGridModel::flushChanges()
{
    if (m_dirtyRows.empty())
        return;
    // The pending list is emptied first, so marks made during the emits start a new list.
    const std::vector<std::pair<int, int>> ranges = std::exchange(m_dirtyRows, {});
    const int left = m_dirtyLeft;
    // Columns are clipped to those the views know about.
    const int right = std::min(m_dirtyRight, m_shownCols - 1);
    if (right < left)
        return;
    if (m_shownHeaderRows > 0) {
        // Row numbers are never negative, so only a range starting at 0 covers the header row.
        const bool headerChanged = std::any_of(ranges.begin(), ranges.end(),
                                               [](const auto& range) { return range.first == 0; });
        if (headerChanged)
            emit headerDataChanged(Qt::Horizontal, left, right);
    }
    for (const auto& [first, last] : ranges) {
        // Grid rows become model rows and are clipped to the shown rows. Example: with a header,
        // range (0, 3) announces the header and model rows 0 to 2.
        const int top = std::max(first, m_shownHeaderRows) - m_shownHeaderRows;
        const int bottom = std::min(last - m_shownHeaderRows, m_shownRows - 1);
        if (top <= bottom)
            emit dataChanged(index(top, left), index(bottom, right));
    }
}
