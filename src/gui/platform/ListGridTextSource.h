#pragma once

#include <QString>

// Where a ListGrid takes the texts of a block of rows it was not given cell by cell: the rows of
// a long list are produced when a view or the code reads them, so a list of tens of thousands
// of rows costs no more than the rows on screen.
class ListGridTextSource {
public:
    virtual ~ListGridTextSource() = default;
    // How many rows the source holds.
    virtual int rowCount() const = 0;
    // The text of column col of the source's row index (from 0); empty past its columns.
    virtual QString text(int index, int col) const = 0;

protected:
    ListGridTextSource() = default;
    ListGridTextSource(const ListGridTextSource&) = default;
    ListGridTextSource& operator=(const ListGridTextSource&) = default;
};
