#pragma once

#include <QString>

#include <functional>
#include <optional>

// The moves through the list with <<, <, > and >>. Rows run from 1 to the count, one per
// record; a move never leaves them. As the office's ledgers have always behaved, a move steps
// over at most one deleted row, >> may end on a deleted row when the last two are deleted, and
// the first live row is looked for among the first six rows only.
namespace LedgerMoves {

enum class Move { First, Previous, Next, Last };

// The deletion flag of a row (1 to the count) as the list holds it: 0 live, 1 deleted; nothing
// for a row the list does not hold. Any other value is neither live nor deleted.
using Flag = std::function<std::optional<qint16>(qint32 row)>;

// How many rows from the top the first live row is looked for in.
constexpr qint32 FirstLiveSearchRows = 6;

// The first row among the first six whose flag is 0; nothing when there is none.
std::optional<qint32> firstLive(qint32 count, const Flag& flag);

// Where a move from row current ends, or why it does not go.
struct Step final {
    qint32 row = 0;  // the row moved to; 0 when refused or when there are no rows
    QString refusal; // the message when the move is refused

    friend bool operator==(const Step&, const Step&) = default;
};

// The move from row current in a list of count rows. With no rows there is nowhere to go and
// nothing to say: the command has refused already.
Step step(Move move, qint32 current, qint32 count, const Flag& flag);

} // namespace LedgerMoves
