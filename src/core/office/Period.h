#pragma once

#include <QtGlobal>

#include <array>

// The ledger period (作成期間): the closed interval from the first day to the last, each as a
// Heisei year, a month and a day. Wherever the six values travel together they keep this order:
// both years, then both months, then both days. The shared state and the office file hold one
// of these each.
struct Period final {
    qint16 PeriodFromYear = 0;
    qint16 PeriodToYear = 0;
    qint16 PeriodFromMonth = 0;
    qint16 PeriodToMonth = 0;
    qint16 PeriodFromDay = 0;
    qint16 PeriodToDay = 0;

    // The six values in the order they travel in.
    std::array<qint16, 6> values() const
    {
        return {PeriodFromYear, PeriodToYear,  PeriodFromMonth,
                PeriodToMonth,  PeriodFromDay, PeriodToDay};
    }
    static Period fromValues(const std::array<qint16, 6>& v)
    {
        return Period{v[0], v[1], v[2], v[3], v[4], v[5]};
    }

    bool operator==(const Period&) const = default;
};
