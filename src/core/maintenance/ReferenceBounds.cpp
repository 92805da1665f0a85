#include "core/maintenance/ReferenceBounds.h"

#include <cmath>

namespace {

std::optional<qint64> wholeNumberOf(const QString& text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

std::optional<ReferenceBounds> ReferenceBounds::fromTexts(const QString& first, const QString& last)
{
    const std::optional<qint64> from = wholeNumberOf(first);
    const std::optional<qint64> to = wholeNumberOf(last);
    if (!from || !to)
        return std::nullopt;
    return ReferenceBounds{*from, *to};
}

qint64 ReferenceBounds::rowOf(double value) const
{
    // A remainder too small for the fraction test of the checks rounds away, a half to the even
    // neighbour.
    return qint64(std::nearbyint(value)) - first + 1;
}
