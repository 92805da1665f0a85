#pragma once

#include "core/maintenance/ReferenceBounds.h"

#include <QString>

#include <optional>
#include <variant>

// The range of the search: two reference numbers typed into the range boxes become the list rows
// to colour. Reference numbers run on from the first row's, so the number v is row
// v - first + 1.
namespace RangeMarking {

// List rows, first <= last, both within the list.
struct Rows {
    qint32 first = 0;
    qint32 last = 0;

    qint32 count() const { return last - first + 1; }
    friend bool operator==(const Rows&, const Rows&) = default;
};

// The box at fault (0 the first number, 1 the last) and what is wrong with it.
struct Problem {
    int box = 0;
    QString message;

    friend bool operator==(const Problem&, const Problem&) = default;
};

// The rows of the typed range in a list of listRows record rows whose first and last rows carry
// the reference numbers list (nothing when the list has none). Refused: an empty, non-numeric or
// fractional box, a number outside the list's reference numbers or past its rows, a first
// number above the last.
std::variant<Rows, Problem> rows(const QString& fromText, const QString& toText,
                                 const std::optional<ReferenceBounds>& list, qint32 listRows);

} // namespace RangeMarking
