#pragma once

#include <QString>
#include <QtGlobal>

// The ledger's files keep every date as a bare Heisei year with its month and day (15 for
// 平成15年). Heisei ended on 30 April 2019, 平成31年4月30日; the next day is 令和元年5月1日, so
// from then on Heisei year n is Reiwa year n - 30. A printout may show those dates in Reiwa;
// nothing stored ever changes.
namespace Era {

enum class Style {
    ToReiwa,    // 令和に換算: dates from 1 May 2019 on in Reiwa, the first year as 元年
    KeepHeisei, // 平成のまま: the year numbers as the files and the list show them
};

// How much of a date is known decides on which side of the change it falls.
enum class Precision {
    Day,   // a whole date: 平成31年5月1日 is the first day of Reiwa
    Month, // a closing month (月期): 平成31年4月期 still closed in Heisei, 5月期 in Reiwa
    Year, // a calendar year alone (年分): 2019 is 令和元年分, so 平成31年分 is Reiwa already
};

// The era name and the year as they are printed, e.g. {"平成", "15"}, {"令和", "元"}.
struct EraYear final {
    QString era;
    QString year;

    QString text() const { return era + year; }
    bool operator==(const EraYear&) const = default;
};

// Year 0 and negative years are no dates of Reiwa and stay as they are stored, as does every
// Heisei year with KeepHeisei (平成1年 stays 平成1年, as the list shows it).
EraYear eraYear(qint16 heiseiYear, qint16 month, qint16 day, Precision precision, Style style);

// A whole date: 平成15年5月28日, 令和元年5月1日, 令和8年1月1日.
QString date(qint16 heiseiYear, qint16 month, qint16 day, Style style);

} // namespace Era
