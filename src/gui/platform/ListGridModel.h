#pragma once

#include "gui/platform/ListGridTextSource.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

// The cells of a ListGrid: texts, background colours and alignments addressed by grid row and
// column, where grid row 0 is the header row when there is a fixed row. Views see the header
// row through headerData() and the body rows as model rows 0, 1, ...
//
// A block of rows can take its texts from a ListGridTextSource, which produces a cell's text only
// when it is read; texts set cell by cell are kept apart and win over the source. An empty cell
// costs nothing, so a grid of a full ledger's size holds only what was set on it.
//
// Colours and alignments are kept sparsely too: a colour for a whole row, an alignment for the
// body cells of a whole column, and per-cell values only for the rows that were given one. They
// only ever grow: they stay on their row and column when the grid is made smaller and bigger
// again, because the ledger list keeps its row marks across refills.
//
// Views hear about changes lazily: the rows that changed are collected and announced when
// control returns to the event loop, so marking or filling hundreds of thousands of cells costs
// no more than one repaint, and moving a mark from one row to another repaints those two rows.
// Between beginBatch() and endBatch() even the grid's size is announced only at the end.
class ListGridModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit ListGridModel(QObject* parent = nullptr);

    int gridRows() const { return m_rows; }
    int gridCols() const { return m_cols; }
    // Rows past the new count lose their texts; new rows start empty.
    void setGridRows(int rows);
    void setGridCols(int cols);
    int fixedRows() const { return m_fixedRows; }
    // Only the first fixed row becomes the header; further fixed rows are shown as body rows.
    void setFixedRows(int fixedRows);
    int headerRows() const { return m_fixedRows > 0 ? 1 : 0; }
    int modelRowOf(int gridRow) const { return gridRow - headerRows(); }
    int gridRowOf(int modelRow) const { return modelRow + headerRows(); }

    bool contains(int row, int col) const;
    // Exactly the text last set (trailing spaces kept); empty outside the grid.
    QString text(int row, int col) const;
    void setText(int row, int col, const QString& text);
    // Sets columns 0, 1, ... of one row from the list; extra texts are ignored.
    void setRowTexts(int row, const QStringList& texts);
    // Rows firstRow, firstRow + 1, ... (as many as the source holds and the grid has) take their
    // texts from the source from now on, in place of any text set on them.
    void setTextSource(int firstRow, std::shared_ptr<const ListGridTextSource> source);
    // Every cell of rows firstRow to lastRow empty.
    void clearTexts(int firstRow, int lastRow);

    // Invalid when the cell never got a colour.
    QColor backColor(int row, int col) const;
    void setBackColor(int row, int col, const QColor& color);
    // Every cell of rows firstRow to lastRow takes the colour; only rows whose cells change
    // are repainted.
    void setRowsBackColor(int firstRow, int lastRow, const QColor& color);
    // The alignment value last set (0 to 9), or -1 when the cell never got one.
    int alignment(int row, int col) const;
    void setAlignment(int row, int col, int value);
    // The alignment of every body cell of the column that was not given one of its own.
    void setColAlignment(int col, int value);
    // 1 left, 4 centre, 7 right, all centred vertically; the other values of the 0 to 9 range
    // place the text at the top (0, 3, 6) or bottom (2, 5, 8); 9 is the default placement.
    static Qt::Alignment toQtAlignment(int value);

    void beginBatch();
    void endBatch();

    // Every cell back to empty, with no colour or alignment of its own; the size stays.
    void clearCells();
    bool inBatch() const { return m_batchDepth > 0; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct CellStyle final {
        QRgb color = 0;         // 0: never set (set colours are always opaque)
        signed char align = -1; // -1: never set
    };
    struct RowStyle final {
        QRgb color = 0; // the colour of every cell without one of its own
        std::vector<CellStyle> cells;
    };

    QVariant cellData(int row, int col, int role) const;
    static quint64 textKey(int row, int col)
    {
        return (quint64(quint32(row)) << 32) | quint32(col);
    }
    static std::pair<int, int> cellOfKey(quint64 key)
    {
        return {int(key >> 32), int(key & 0xffffffffu)};
    }
    bool fromSource(int row, int col) const;
    void storeText(int row, int col, const QString& text);
    // Drops the texts set on cells for which keep() is false.
    template <typename Keep> void dropTexts(Keep keep);
    RowStyle& rowStyle(int row);
    CellStyle& cellStyle(int row, int col);
    const CellStyle* cellStyleIfAny(int row, int col) const;
    QRgb colorOf(int row, int col) const;
    bool checkCell(int row, int col, const char* operation) const;
    void publishSize();
    void markDirty(int top, int bottom, int left, int right);
    void markDirty(int row, int col) { markDirty(row, row, col, col); }
    void markAllDirty();
    void flushChanges();

    int m_rows = 0;
    int m_cols = 0;
    int m_fixedRows = 0;
    QHash<quint64, QString> m_texts; // the texts set on cells; an empty cell is left out

    std::shared_ptr<const ListGridTextSource> m_source;
    int m_sourceOrigin = 0; // the grid row of the source's first row
    int m_sourceBegin = 0;  // the rows [begin, end) and columns [0, cols) that read the source
    int m_sourceEnd = 0;
    int m_sourceCols = 0;

    std::vector<RowStyle> m_rowStyles;    // by grid row; only grows
    std::vector<signed char> m_colAligns; // by column, for body rows; only grows

    // The size views were last told about.
    int m_shownRows = 0;
    int m_shownCols = 0;
    int m_shownHeaderRows = 0;

    int m_batchDepth = 0;
    bool m_flushScheduled = false;
    // Grid row ranges not yet announced, in the order they changed, and the columns they span.
    std::vector<std::pair<int, int>> m_dirtyRows;
    int m_dirtyLeft = 0;
    int m_dirtyRight = 0;
};
