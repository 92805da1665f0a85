#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

class ListGridModel;
class ListGridTextSource;
class QTableView;

// The list grid of the ledger window (`MSFGrid`): a table of texts with per-cell colours and
// alignments, driven the way the window's code drives it — set Rows and Cols, select a cell
// with Row and Col, then set that cell's alignment or colour.
//
// Sizes are in twips (15 to a pixel). A row height or column width of 0 hides the row or column;
// its texts stay and can be read. Setting Rows again (even to the same count) makes every row
// visible at its default height again: each fill of the list starts from visible rows and hides
// the rows of deleted records itself, so a row hidden in one fill never hides a live record of
// a later one. Colours and alignments stay on their row and column through any change of Rows.
//
// The first fixed row is shown as the table's header and so stays in view while the body
// scrolls. The user can scroll and click, never edit.
class ListGrid final : public QWidget {
    Q_OBJECT

public:
    explicit ListGrid(QWidget* parent = nullptr);
    ~ListGrid() override;

    void setRows(int rows);
    int rows() const;
    void setCols(int cols);
    int cols() const;
    void setFixedRows(int fixedRows);
    int fixedRows() const;

    void setColWidth(int col, int twips);
    // The width last set in twips, or -1 when the column has the default width.
    int colWidth(int col) const;
    void setRowHeight(int row, int twips);
    // The height last set in twips, or -1 when the row has the default height.
    int rowHeight(int row) const;

    void setTextMatrix(int row, int col, const QString& text);
    QString textMatrix(int row, int col) const;
    // Fills columns 0, 1, ... of one row in one step.
    void setRowTexts(int row, const QStringList& texts);
    // Rows firstRow, firstRow + 1, ... read their texts from the source, which produces them
    // when they are shown or read: the way to fill a long list.
    void setTextSource(int firstRow, std::shared_ptr<const ListGridTextSource> source);
    // Every cell of rows firstRow to lastRow empty.
    void clearTexts(int firstRow, int lastRow);

    // The selected cell, on which the two cell properties act.
    void setRow(int row);
    int row() const { return m_row; }
    void setCol(int col);
    int col() const { return m_col; }
    // 1 left, 4 centred, 7 right (vertically centred); see ListGridModel::toQtAlignment.
    void setCellAlignment(int value);
    int cellAlignment() const;
    void setCellBackColor(const QColor& color);
    QColor cellBackColor() const;
    // Every cell of rows firstRow to lastRow in one colour, as a marking of whole rows needs.
    void setRowsBackColor(int firstRow, int lastRow, const QColor& color);
    // The alignment of the column's body cells that have none of their own.
    void setColAlignment(int col, int value);

    // The grid as newly made: no texts, colours, alignments, widths or heights of its own.
    // Colours otherwise outlive every refill, so a window that is loaded again starts here.
    void clear();

    // Between these, the table view is told nothing; endBatch() brings it up to date at once.
    // Batches nest. Wrap a whole fill in one batch.
    void beginBatch();
    void endBatch();

    // Scrolls the list so that the row is in view; the columns stay where the user put them.
    // A hidden row is left out of sight.
    void showRow(int row);

    // Whether a grid row is hidden in the view (the header row counts as row 0).
    bool isRowShownHidden(int row) const;

    QTableView* view() const { return m_view; }
    ListGridModel* model() const { return m_model; }

private:
    void applyColumn(int col);
    void applyRow(int row);
    void applyGeometry();
    bool inBatch() const;

    ListGridModel* m_model;
    QTableView* m_view;
    int m_row = 0;
    int m_col = 0;
    std::vector<int> m_colWidths;  // twips, -1 default
    std::vector<int> m_rowHeights; // twips, -1 default
    // Rows the view was given a height or hidden state for, so a reset can undo exactly those.
    QList<int> m_shapedRows;
};
