#include "gui/platform/ListGridModel.h"

#include <QBrush>
#include <QDebug>

#include <algorithm>

ListGridModel::ListGridModel(QObject* parent) : QAbstractTableModel(parent) {}

void ListGridModel::setGridRows(int rows)
{
    if (rows < 0) {
        qWarning() << "ListGridModel: negative row count" << rows;
        return;
    }
    if (rows == m_rows)
        return;
    m_rows = rows;
    m_texts.resize(qsizetype(m_rows) * m_cols);
    growAttributes(m_rows, m_cols);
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
    QList<QString> texts(qsizetype(m_rows) * cols);
    const int kept = std::min(cols, m_cols);
    for (int row = 0; row < m_rows; ++row) {
        for (int col = 0; col < kept; ++col)
            texts[qsizetype(row) * cols + col] = std::move(m_texts[textIndex(row, col)]);
    }
    m_texts = std::move(texts);
    m_cols = cols;
    growAttributes(m_rows, m_cols);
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
    m_fixedRows = fixedRows;
    publishSize();
}

bool ListGridModel::contains(int row, int col) const
{
    return row >= 0 && row < m_rows && col >= 0 && col < m_cols;
}

QString ListGridModel::text(int row, int col) const
{
    if (!contains(row, col))
        return QString();
    return m_texts.at(textIndex(row, col));
}

void ListGridModel::setText(int row, int col, const QString& text)
{
    if (!checkCell(row, col, "setText"))
        return;
    m_texts[textIndex(row, col)] = text;
    markDirty(row, col);
}

void ListGridModel::setRowTexts(int row, const QStringList& texts)
{
    if (!checkCell(row, 0, "setRowTexts"))
        return;
    const int count = int(std::min<qsizetype>(texts.size(), m_cols));
    if (count == 0)
        return;
    for (int col = 0; col < count; ++col)
        m_texts[textIndex(row, col)] = texts.at(col);
    markDirty(row, 0);
    markDirty(row, count - 1);
}

QColor ListGridModel::backColor(int row, int col) const
{
    if (!contains(row, col))
        return QColor();
    const QRgb rgb = m_colors[size_t(attrIndex(row, col))];
    return rgb == 0 ? QColor() : QColor::fromRgb(rgb);
}

void ListGridModel::setBackColor(int row, int col, const QColor& color)
{
    if (!checkCell(row, col, "setBackColor"))
        return;
    // Cell colours are plain RGB values; keeping them opaque leaves 0 free for "never set".
    m_colors[size_t(attrIndex(row, col))] = color.isValid() ? (color.rgb() | 0xff000000u) : 0;
    markDirty(row, col);
}

int ListGridModel::alignment(int row, int col) const
{
    if (!contains(row, col))
        return -1;
    return m_aligns[size_t(attrIndex(row, col))];
}

void ListGridModel::setAlignment(int row, int col, int value)
{
    if (!checkCell(row, col, "setAlignment"))
        return;
    if (value < 0 || value > 9) {
        qWarning() << "ListGridModel: alignment value out of range" << value;
        return;
    }
    m_aligns[size_t(attrIndex(row, col))] = static_cast<signed char>(value);
    markDirty(row, col);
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
    if (--m_batchDepth > 0)
        return;
    publishSize();
    markAllDirty();
    flushChanges();
}

void ListGridModel::clearCells()
{
    m_texts = QList<QString>(qsizetype(m_rows) * m_cols);
    std::fill(m_colors.begin(), m_colors.end(), QRgb(0));
    std::fill(m_aligns.begin(), m_aligns.end(), static_cast<signed char>(-1));
    markAllDirty();
    flushChanges();
}

int ListGridModel::rowCount(const QModelIndex& parent) const
{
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
        return m_texts.at(textIndex(row, col));
    case Qt::BackgroundRole: {
        const QRgb rgb = m_colors[size_t(attrIndex(row, col))];
        if (rgb == 0)
            return QVariant();
        return QBrush(QColor::fromRgb(rgb));
    }
    case Qt::TextAlignmentRole: {
        const int value = m_aligns[size_t(attrIndex(row, col))];
        if (value < 0)
            return QVariant();
        return int(toQtAlignment(value));
    }
    default:
        return QVariant();
    }
}

void ListGridModel::growAttributes(int rows, int cols)
{
    if (cols > m_attrCols) {
        const int newCols = cols;
        std::vector<QRgb> colors(size_t(m_attrRows) * size_t(newCols), 0);
        std::vector<signed char> aligns(size_t(m_attrRows) * size_t(newCols), -1);
        for (int row = 0; row < m_attrRows; ++row) {
            std::copy_n(m_colors.begin() + attrIndex(row, 0), m_attrCols,
                        colors.begin() + qsizetype(row) * newCols);
            std::copy_n(m_aligns.begin() + attrIndex(row, 0), m_attrCols,
                        aligns.begin() + qsizetype(row) * newCols);
        }
        m_colors = std::move(colors);
        m_aligns = std::move(aligns);
        m_attrCols = newCols;
    }
    if (rows > m_attrRows) {
        m_attrRows = rows;
        m_colors.resize(size_t(m_attrRows) * size_t(m_attrCols), 0);
        m_aligns.resize(size_t(m_attrRows) * size_t(m_attrCols), -1);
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

void ListGridModel::markDirty(int row, int col)
{
    if (!m_dirty) {
        m_dirty = true;
        m_dirtyTop = m_dirtyBottom = row;
        m_dirtyLeft = m_dirtyRight = col;
    } else {
        m_dirtyTop = std::min(m_dirtyTop, row);
        m_dirtyBottom = std::max(m_dirtyBottom, row);
        m_dirtyLeft = std::min(m_dirtyLeft, col);
        m_dirtyRight = std::max(m_dirtyRight, col);
    }
    if (inBatch() || m_flushScheduled)
        return;
    m_flushScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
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
    m_dirty = true;
    m_dirtyTop = 0;
    m_dirtyBottom = m_rows - 1;
    m_dirtyLeft = 0;
    m_dirtyRight = m_cols - 1;
}

void ListGridModel::flushChanges()
{
    if (!m_dirty)
        return;
    m_dirty = false;
    const int right = std::min(m_dirtyRight, m_shownCols - 1);
    if (right < m_dirtyLeft)
        return;
    if (m_shownHeaderRows > 0 && m_dirtyTop == 0)
        emit headerDataChanged(Qt::Horizontal, m_dirtyLeft, right);
    const int top = std::max(m_dirtyTop, m_shownHeaderRows) - m_shownHeaderRows;
    const int bottom = std::min(m_dirtyBottom - m_shownHeaderRows, m_shownRows - 1);
    if (top <= bottom)
        emit dataChanged(index(top, m_dirtyLeft), index(bottom, right));
}
