#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

// The cells of a ListGrid: texts, background colours and alignments addressed by grid row and
// column, where grid row 0 is the header row when there is a fixed row. Views see the header
// row through headerData() and the body rows as model rows 0, 1, ...
//
// Texts live in one flat row-major list, the size of the grid. Colours and alignments live in
// compact arrays that only ever grow: they stay on their row and column when the grid is made
// smaller and bigger again, because the ledger list keeps its row marks across refills.
//
// Views hear about changes lazily: cell changes are collected into one rectangle and announced
// once when control returns to the event loop, so marking or filling hundreds of thousands of
// cells costs no more than one repaint. Between beginBatch() and endBatch() even the grid's size
// is announced only at the end.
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

    // Invalid when the cell never got a colour.
    QColor backColor(int row, int col) const;
    void setBackColor(int row, int col, const QColor& color);
    // The alignment value last set (0 to 9), or -1 when the cell never got one.
    int alignment(int row, int col) const;
    void setAlignment(int row, int col, int value);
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
    QVariant cellData(int row, int col, int role) const;
    qsizetype textIndex(int row, int col) const { return qsizetype(row) * m_cols + col; }
    qsizetype attrIndex(int row, int col) const { return qsizetype(row) * m_attrCols + col; }
    void growAttributes(int rows, int cols);
    bool checkCell(int row, int col, const char* operation) const;
    void publishSize();
    void markDirty(int row, int col);
    void markAllDirty();
    void flushChanges();

    int m_rows = 0;
    int m_cols = 0;
    int m_fixedRows = 0;
    QList<QString> m_texts;

    int m_attrRows = 0;
    int m_attrCols = 0;
    std::vector<QRgb> m_colors;        // 0: never set (set colours are always opaque)
    std::vector<signed char> m_aligns; // -1: never set

    // The size views were last told about.
    int m_shownRows = 0;
    int m_shownCols = 0;
    int m_shownHeaderRows = 0;

    int m_batchDepth = 0;
    bool m_dirty = false;
    bool m_flushScheduled = false;
    int m_dirtyTop = 0;
    int m_dirtyBottom = 0;
    int m_dirtyLeft = 0;
    int m_dirtyRight = 0;
};
