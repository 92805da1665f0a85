#pragma once

#include <QString>

// The parts of statements that the program puts together from its own constants: the
// placeholders of bound values, never a value.
namespace ServerStatements {

// "$first, $first+1, ..." for count values.
QString placeholders(int count, int first = 1);
// "($1, $2), ($3, $4)" for rows of columns values each, numbered on from first.
QString valueRows(qsizetype rows, int columns, int first = 1);
// "a = $first, b = $first+1, ..." for the comma-separated column names.
QString assignments(const QString& columns, int first);

} // namespace ServerStatements
