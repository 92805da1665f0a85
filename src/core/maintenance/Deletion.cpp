#include "core/maintenance/Deletion.h"

#include "core/store/NumberText.h"

using namespace Qt::Literals::StringLiterals;

namespace {

Deletion::Problem inputError(const QString& message, bool withIcon = true)
{
    return {message, Deletion::Problem::Kind::InputError, withIcon};
}

} // namespace

namespace Deletion {

Result<ReferenceBounds> boundsFromFile(const LedgerFile& data, qint32 count)
{
    const Result<LedgerRecord> first = data.read(1);
    if (!first.ok())
        return Result<ReferenceBounds>::failure(first.reason());
    const Result<LedgerRecord> last = data.read(count);
    if (!last.ok())
        return Result<ReferenceBounds>::failure(last.reason());
    return Result<ReferenceBounds>::success(
        ReferenceBounds{first.value().TurnNum, last.value().TurnNum});
}

std::variant<double, Problem> typedNumber(const QString& typed)
{
    if (typed.isEmpty())
        return inputError(u"何も入力されていません。\n必ず整理番号を入力して下さい。"_s, false);
    if (!NumberText::isNumeric(typed))
        return inputError(u"整理番号に数字以外が入力されました。"_s);
    const double value = NumberText::normalized(typed).toDouble();
    if (value < 0)
        return inputError(u"整理番号にマイナス数字が入力されました"_s);
    if (NumberText::hasFraction(typed))
        return inputError(u"整理番号に小数点以下の数字が入力されました。"_s);
    return value;
}

std::variant<qint32, Problem> recordNumber(double value, const ReferenceBounds& bounds,
                                           qint32 dataCount)
{
    const Problem outOfRange = inputError(u"範囲外の数字が入力されました。"_s);
    if (!bounds.contains(value))
        return outOfRange;
    const qint64 k = bounds.rowOf(value);
    if (k == 1)
        return Problem{u"一番目のレコードは削除できません。"_s, Problem::Kind::OperationError,
                       true};
    if (k < 1 || k > dataCount)
        return outOfRange;
    return static_cast<qint32>(k);
}

} // namespace Deletion
