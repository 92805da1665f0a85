#pragma once

#include <QtGlobal>

// The reference numbers of a ledger's first and last record, which deletion and the range marking
// check a typed number against. Reference numbers are 32-bit in the file, so they are held
// whole, never cut to the 16 bits of the record numbers.
struct ReferenceBounds final {
    qint64 first = 0;
    qint64 last = 0;

    bool contains(double value) const { return value >= double(first) && value <= double(last); }
    // The row (record number) of a reference number inside the bounds.
    qint64 rowOf(double value) const;

    friend bool operator==(const ReferenceBounds&, const ReferenceBounds&) = default;
};
