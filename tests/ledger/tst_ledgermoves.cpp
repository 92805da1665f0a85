/*
 * Tests LedgerMoves::step and LedgerMoves::firstLive, which pick the row to show for a move among
 * rows numbered from 1. Each call gets the row count and a Flag callback that gives a row's
 * deletion flag, or nullopt for a row not listed. flagsOf builds that callback from a string with
 * one character per row. A step case expects either a target row with an empty refusal, or row 0
 * with the refusal message.
 */
#include "core/ledger/LedgerMoves.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using LedgerMoves::Move;

Q_DECLARE_METATYPE(LedgerMoves::Move)

namespace {

// One character per row: '0' live, '1' deleted, '2' a flag that is neither, '.' a row counted
// but not listed (a list not filled since the file was counted again).
LedgerMoves::Flag flagsOf(const QString& rows)
{
    // Captures the string by value so the callback outlives its argument; row numbers start at 1,
    // so row 1 reads character 0.
    return [rows](qint32 row) -> std::optional<qint16> {
        const QChar c = rows.at(row - 1);
        if (c == u'.')
            return std::nullopt;
        // digitValue maps '0', '1' and '2' to flags 0, 1 and 2.
        return qint16(c.digitValue());
    };
}

// Refusal texts that step returns, compared character for character.
const QString AtFirst = u"先頭レコードが表示されています。"_s;
const QString PastLast = u"最終レーコドが表示されています。"_s;
const QString LastDeleted = u"最終レコードが表示されています。"_s;

} // namespace

class TestLedgerMoves final : public QObject {
    Q_OBJECT

private slots:
    void step_data();
    void step();
    void firstLive_data();
    void firstLive();
};

void TestLedgerMoves::step_data()
{
    QTest::addColumn<QString>("rows");
    QTest::addColumn<qint32>("current");
    QTest::addColumn<Move>("move");
    QTest::addColumn<qint32>("row"); // 0: refused, or no rows
    QTest::addColumn<QString>("refusal");

    // to records a case that moves with no refusal; refused records row 0 and the message.
    const auto to = [](const char* name, const QString& rows, qint32 current, Move move,
                       qint32 row) {
        QTest::newRow(name) << rows << current << move << row << QString();
    };
    const auto refused = [](const char* name, const QString& rows, qint32 current, Move move,
                            const QString& message) {
        QTest::newRow(name) << rows << current << move << 0 << message;
    };

    // <<: the first live row among the first six, else row 1.
    to("<< to row 1", u"00000"_s, 4, Move::First, 1);
    // Rows 1 and 2 are deleted, so the first live row is 3.
    to("<< over deleted first rows", u"11000"_s, 5, Move::First, 3);
    // The search looks at the first six rows only; the live row 7 lies beyond them, so the move
    // falls back to row 1.
    to("<< with the first six deleted", u"1111110"_s, 7, Move::First, 1);
    // A flag of 2 is not live, so row 1 is passed over and row 2 is the first with flag 0.
    to("<< past a flag that is neither", u"20000"_s, 5, Move::First, 2);
    to("<< in one row", u"0"_s, 1, Move::First, 1);

    // <: one back, over at most one deleted row; never before the first live row or row 1.
    to("< one back", u"00000"_s, 3, Move::Previous, 2);
    to("< over a deleted row", u"00100"_s, 4, Move::Previous, 2);
    // From 5, row 4 is deleted and is stepped over onto row 3, which is deleted too; only one
    // deleted row is skipped.
    to("< over one deleted row only", u"00110"_s, 5, Move::Previous, 3);
    to("< onto a deleted row 1", u"10000"_s, 3, Move::Previous, 2);
    to("< onto deleted rows before the first live one", u"11000"_s, 2, Move::Previous, 1);
    // From 8, row 7 is deleted and stepped over onto 6; with no live row in the first six there is
    // no first live row to stop at.
    to("< in a file of deleted rows", u"11111111"_s, 8, Move::Previous, 6);
    // A row not listed counts as not deleted, so the move lands on it.
    to("< over a row not listed", u"00.00"_s, 4, Move::Previous, 3);
    refused("< at row 1", u"00000"_s, 1, Move::Previous, AtFirst);
    // Row 3 is the first live row, so moving back is refused even though rows 1 and 2 exist.
    refused("< at the first live row", u"11000"_s, 3, Move::Previous, AtFirst);
    refused("< at a first live row 2", u"10000"_s, 2, Move::Previous, AtFirst);

    // >: one on, over at most one deleted row; never past the last row.
    to("> one on", u"00000"_s, 1, Move::Next, 2);
    to("> over a deleted row", u"00100"_s, 2, Move::Next, 4);
    to("> over one deleted row only", u"001100"_s, 2, Move::Next, 4);
    // Row 4 is stepped over onto row 5, which is the deleted last row.
    to("> onto a deleted last row", u"00011"_s, 3, Move::Next, 5);
    to("> over a row not listed", u"00..."_s, 2, Move::Next, 3);
    refused("> at the last row", u"00000"_s, 5, Move::Next, PastLast);
    // From 4 the next row is the deleted last row, and that move is refused with LastDeleted.
    refused("> before a deleted last row", u"00001"_s, 4, Move::Next, LastDeleted);
    refused("> from a deleted row before a deleted last row", u"0011"_s, 3, Move::Next,
            LastDeleted);
    refused("> in one row", u"0"_s, 1, Move::Next, PastLast);

    // >>: the last row, or the one before when it is deleted.
    to(">> to the last row", u"00000"_s, 1, Move::Last, 5);
    to(">> before a deleted last row", u"00001"_s, 1, Move::Last, 4);
    // The row before the deleted last row is taken even though it is deleted too.
    to(">> onto a deleted row before a deleted last row", u"00011"_s, 1, Move::Last, 4);
    to(">> in one deleted row", u"1"_s, 1, Move::Last, 1);
    // The unlisted last row counts as not deleted, so >> reaches it.
    to(">> to a row not listed", u"000.."_s, 1, Move::Last, 5);

    // No rows: nowhere to go, nothing said (the command refused before).
    for (const Move move : {Move::First, Move::Previous, Move::Next, Move::Last})
        QTest::addRow("no rows, move %d", int(move)) << QString() << 0 << move << 0 << QString();
}

void TestLedgerMoves::step()
{
    QFETCH(QString, rows);
    QFETCH(qint32, current);
    QFETCH(Move, move);
    QFETCH(qint32, row);
    QFETCH(QString, refusal);

    const LedgerMoves::Step step =
        LedgerMoves::step(move, current, qint32(rows.size()), flagsOf(rows));
    QCOMPARE(step.refusal, refusal);
    QCOMPARE(step.row, row);
}

void TestLedgerMoves::firstLive_data()
{
    QTest::addColumn<QString>("rows");
    QTest::addColumn<qint32>("first"); // 0: none

    QTest::newRow("row 1") << u"0111"_s << 1;
    QTest::newRow("after deleted rows") << u"110"_s << 3;
    QTest::newRow("sixth of seven") << u"1111101"_s << 6;
    QTest::newRow("only the seventh") << u"1111110"_s << 0;
    QTest::newRow("every row deleted") << u"11"_s << 0;
    QTest::newRow("a flag that is neither") << u"20"_s << 2;
    QTest::newRow("rows not listed") << u"..0"_s << 3;
    QTest::newRow("no rows") << QString() << 0;
}

void TestLedgerMoves::firstLive()
{
    QFETCH(QString, rows);
    QFETCH(qint32, first);

    const std::optional<qint32> found = LedgerMoves::firstLive(qint32(rows.size()), flagsOf(rows));
    // An empty optional is compared as 0.
    QCOMPARE(found.value_or(0), first);
}

QTEST_GUILESS_MAIN(TestLedgerMoves)
#include "tst_ledgermoves.moc"
