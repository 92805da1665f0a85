/*
 * Builds the numbered placeholder lists of parameterised statements. valueRows() and assignments()
 * number on from first, the same way placeholders() does.
 */
#include "core/server/ServerStatements.h"

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace ServerStatements {

QString placeholders(int count, int first)
{
    QStringList parts;
    parts.reserve(count);
    for (int i = 0; i < count; ++i)
        parts << u"$"_s + QString::number(first + i);
    return parts.join(u", "_s);
}

QString valueRows(qsizetype rows, int columns, int first)
{
    QStringList parts;
    parts.reserve(rows);
    for (qsizetype row = 0; row < rows; ++row)
        parts << u'(' + placeholders(columns, first + int(row) * columns) + u')';
    return parts.join(u", "_s);
}

QString assignments(const QString& columns, int first)
{
    QStringList parts;
    int n = first;
    // assignments("a, b", 5) gives "a = $5, b = $6".
    for (const QString& column : columns.split(u',')) {
        parts << column.trimmed() + u" = $"_s + QString::number(n);
        ++n;
    }
    return parts.join(u", "_s);
}

} // namespace ServerStatements
