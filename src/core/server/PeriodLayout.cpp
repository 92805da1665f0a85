/*
 * Places each period's records in the history file. For every year file, it scans the history
 * before the current period for the first start where all the year's records match except for the
 * deletion flag. Placed years are sorted by start and checked for overlap. Periods are then built
 * oldest first: unplaced years, then each history gap and placed year in turn, then the current
 * period. While building them, the code fills the per-history-record period index and pairing
 * number.
 */
#include "core/server/PeriodLayout.h"

#include "core/store/LedgerRecord.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qsizetype Size = LedgerRecord::Size;
constexpr int DeletedAt = ledgerField("Deleted").offset;
constexpr int DeletedSize = ledgerField("Deleted").size;

// n counts from 1, so record n starts at byte (n - 1) * 296.
QByteArrayView recordOf(const QByteArray& file, qint32 n)
{
    return QByteArrayView(file).sliced((qsizetype(n) - 1) * Size, Size);
}

qint32 countOf(const QByteArray& file)
{
    return qint32(file.size() / Size);
}

// Whether the history holds the year file's records from record start on.
bool holdsAt(const QByteArray& history, qint32 start, const QByteArray& year)
{
    // Every record of the year file must match in order; the first mismatch rejects this start.
    for (qint32 n = 1; n <= countOf(year); ++n) {
        if (!PeriodLayout::sameButDeletion(recordOf(history, start + n - 1), recordOf(year, n)))
            return false;
    }
    return true;
}

} // namespace

bool PeriodLayout::sameButDeletion(QByteArrayView a, QByteArrayView b)
{
    // The deletion flag's bytes are cut out and the bytes before and after it are compared;
    // records of any other size never match.
    return a.size() == Size && b.size() == Size && a.first(DeletedAt) == b.first(DeletedAt) &&
           a.sliced(DeletedAt + DeletedSize) == b.sliced(DeletedAt + DeletedSize);
}

Result<PeriodLayout> PeriodLayout::of(const FolderLedger& ledger)
{
    const qint32 historyCount = countOf(ledger.history);
    const qint32 dataCount = countOf(ledger.data);
    // The current period's records are the history's last ones.
    const qint32 currentFirst = std::max(1, historyCount - dataCount + 1);

    struct Placed final {
        int yearIndex;
        qint32 first;
        qint32 count;
    };
    QList<Placed> placed;
    QList<int> unplaced;
    for (int i = 0; i < ledger.years.size(); ++i) {
        const QByteArray& year = ledger.years[i].bytes;
        const qint32 count = countOf(year);
        qint32 found = 0;
        // A year may only start where it ends before currentFirst, so it never claims
        // current-period records. The first record is compared before the full holdsAt check as a
        // quick filter.
        for (qint32 start = 1; start + count <= currentFirst; ++start) {
            if (PeriodLayout::sameButDeletion(recordOf(ledger.history, start), recordOf(year, 1)) &&
                holdsAt(ledger.history, start, year)) {
                found = start;
                break;
            }
        }
        if (found == 0)
            unplaced << i;
        else
            placed << Placed{i, found, count};
    }
    std::sort(placed.begin(), placed.end(),
              [](const Placed& a, const Placed& b) { return a.first < b.first; });
    // After sorting, overlap shows as a start inside the previous span. For example, a year at 4
    // with 3 records covers 4..6, so a next start of 6 fails.
    for (qsizetype i = 1; i < placed.size(); ++i) {
        if (placed[i].first < placed[i - 1].first + placed[i - 1].count)
            return Result<PeriodLayout>::failure(
                u"年度ファイル「%1」と「%2」のレコードが全期間の履歴ファイルの同じ所にあります。"
                u"同じ期間の年度ファイルを二つ指定していないか確かめてください。"_s.arg(
                    ledger.years[placed[i - 1].yearIndex].name,
                    ledger.years[placed[i].yearIndex].name));
    }

    PeriodLayout layout;
    layout.historyPeriod.fill(-1, historyCount);
    layout.historyPairedRecord.fill(0, historyCount);
    // Periods with historyFirst 0 (unplaced years, or an empty current period) mark no history
    // records. Such records keep period -1 only if no period covers them.
    const auto addPeriod = [&layout](Period period) {
        const int index = int(layout.periods.size());
        for (qint32 n = period.historyFirst; n > 0 && n < period.historyFirst + period.historyCount;
             ++n)
            layout.historyPeriod[n - 1] = index;
        layout.periods << period;
        return index;
    };
    // For example, next 1 and a year placed at 4 give a HistoryOnly period covering records 1..3;
    // when to < from there is no gap.
    const auto addGap = [&addPeriod](qint32 from, qint32 to) {
        if (to >= from)
            addPeriod(Period{Period::Kind::HistoryOnly, -1, from, to - from + 1});
    };

    for (const int i : unplaced)
        addPeriod(Period{Period::Kind::Year, i, 0, 0});
    qint32 next = 1;
    for (const Placed& p : placed) {
        addGap(next, p.first - 1);
        addPeriod(Period{Period::Kind::Year, p.yearIndex, p.first, p.count});
        // Every record of a placed year matched in holdsAt, so each one is paired with history
        // record p.first + n - 1.
        for (qint32 n = 1; n <= p.count; ++n)
            layout.historyPairedRecord[p.first + n - 2] = n;
        next = p.first + p.count;
    }
    addGap(next, currentFirst - 1);
    const qint32 currentHistory = historyCount - currentFirst + 1;
    addPeriod(Period{Period::Kind::Current, -1, currentHistory > 0 ? currentFirst : 0,
                     std::max(0, currentHistory)});
    // Record n of the data file lies at history record currentFirst + n - 1 + (history
    // records the data file runs ahead of, when the history is the shorter).
    const qint32 shift = historyCount - dataCount;
    // When the history is the shorter, shift is negative. For example, 3 history and 5 data
    // records give shift -2, so history records 1..3 are tried against data records 3..5.
    for (qint32 h = currentFirst; h <= historyCount; ++h) {
        const qint32 n = h - shift;
        if (n >= 1 && n <= dataCount &&
            sameButDeletion(recordOf(ledger.history, h), recordOf(ledger.data, n)))
            layout.historyPairedRecord[h - 1] = n;
    }
    return Result<PeriodLayout>::success(std::move(layout));
}
