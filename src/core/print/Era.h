#pragma once

#include <QString>
#include <QtGlobal>

// The ledger's files keep every date as a bare Heisei year with its month and day (15 for
// 平成15年). Heisei ended on 30 April 2019, 平成31年4月30日; the next day is 令和元年5月1日, so
// from then on Heisei year n is Reiwa year n - 30. A printout may show those dates in Reiwa;
// nothing stored ever changes.
namespace Era {

enum class Style {
    ToReiwa,    // 令和に換算: dates from 1 May 2019 on in Reiwa
    KeepHeisei, // 平成のまま: the year numbers as the files and the list show them
};

// How much of a date is known decides on which side of the change it falls.
enum class Precision {
    Day,   // a whole date: 平成31年5月1日 is the first day of Reiwa
    Month, // a closing month (月期): 平成31年4月期 still closed in Heisei, 5月期 in Reiwa
    Year, // a calendar year alone (年分): 2019 is 令和元年分, so 平成31年分 is Reiwa already
};

// Follows stored numbers that are no date: the printout shows them as they are stored.
inline const QString Mark = QStringLiteral("※");

// The era name and the year as they are printed, e.g. {"平成", "15"}, {"令和", "元"}.
struct EraYear final {
    QString era;
    QString year;

    QString text() const { return era + year; }
    bool operator==(const EraYear&) const = default;
};

// The first year of either era is 元年: 平成元年, 令和元年. Year 0 and negative years are no
// dates of Reiwa and stay as they are stored.
EraYear eraYear(qint16 heiseiYear, qint16 month, qint16 day, Precision precision, Style style);

// Whether stored numbers can be a date of the ledger: a Heisei year from 1 to 99, a month from 1
// to 12, a day that the month has in that year (平成4年 is 1992, a leap year).
bool isPossibleYear(qint16 heiseiYear);
bool isPossibleMonth(qint16 month);
bool isPossibleDate(qint16 heiseiYear, qint16 month, qint16 day);

// A whole date: 平成15年5月28日, 令和元年5月1日, 令和8年1月1日. Numbers that are no date are
// printed as stored, in Heisei, followed by the mark: 平成15年4月31日※.
QString date(qint16 heiseiYear, qint16 month, qint16 day, Style style);

} // namespace Era
