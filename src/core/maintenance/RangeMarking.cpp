#include "core/maintenance/RangeMarking.h"

#include "core/base/NumberText.h"

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString OutOfRange = u"範囲外の数字が入力されました。"_s;

// A whole number typed into a box, however large; nothing for anything else.
std::optional<double> typedNumber(const QString& text)
{
    if (!NumberText::isNumeric(text) || NumberText::hasFraction(text))
        return std::nullopt;
    return NumberText::normalized(text).toDouble();
}

} // namespace

namespace RangeMarking {

std::variant<Rows, Problem> rows(const QString& fromText, const QString& toText,
                                 const std::optional<ReferenceBounds>& list, qint32 listRows)
{
    const std::optional<double> from = typedNumber(fromText);
    if (!from)
        return Problem{0, OutOfRange};
    const std::optional<double> to = typedNumber(toText);
    if (!to)
        return Problem{1, OutOfRange};

    // The row of a number, or nothing when it is not one of the list's.
    const auto rowOf = [&](double value) -> std::optional<qint32> {
        if (!list || !list->contains(value))
            return std::nullopt;
        const qint64 row = list->rowOf(value);
        if (row < 1 || row > listRows)
            return std::nullopt;
        return static_cast<qint32>(row);
    };
    const std::optional<qint32> firstRow = rowOf(*from);
    if (!firstRow)
        return Problem{0, OutOfRange};
    const std::optional<qint32> lastRow = rowOf(*to);
    if (!lastRow)
        return Problem{1, OutOfRange};
    if (*firstRow > *lastRow)
        return Problem{1, OutOfRange};
    return Rows{*firstRow, *lastRow};
}

} // namespace RangeMarking
