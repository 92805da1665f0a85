#include "core/ledger/LedgerMoves.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace LedgerMoves {

namespace {

bool isDeleted(const Flag& flag, qint32 row)
{
    return flag(row) == 1;
}

Step previous(qint32 current, qint32 count, const Flag& flag)
{
    // At the first live row, or (in a file whose first record is deleted) at row 1, there is
    // nothing before to move to.
    if (current <= 1 || firstLive(count, flag) == current)
        return {0, u"先頭レコードが表示されています。"_s};
    const qint32 row = current - 1;
    return {isDeleted(flag, row) && row > 1 ? row - 1 : row, {}};
}

Step next(qint32 current, qint32 count, const Flag& flag)
{
    // Both messages, the first with its transposed kana, are the ones offices know.
    if (current >= count)
        return {0, u"最終レーコドが表示されています。"_s};
    if (isDeleted(flag, count) && count == current + 1)
        return {0, u"最終レコードが表示されています。"_s};
    const qint32 row = current + 1;
    return {isDeleted(flag, row) && row < count ? row + 1 : row, {}};
}

} // namespace

std::optional<qint32> firstLive(qint32 count, const Flag& flag)
{
    const qint32 last = std::min(FirstLiveSearchRows, count);
    for (qint32 row = 1; row <= last; ++row) {
        if (flag(row) == 0)
            return row;
    }
    return std::nullopt;
}

Step step(Move move, qint32 current, qint32 count, const Flag& flag)
{
    if (count <= 0)
        return {};
    switch (move) {
    case Move::First:
        return {firstLive(count, flag).value_or(1), {}};
    case Move::Previous:
        return previous(current, count, flag);
    case Move::Next:
        return next(current, count, flag);
    case Move::Last:
        break;
    }
    return {isDeleted(flag, count) && count > 1 ? count - 1 : count, {}};
}

} // namespace LedgerMoves
