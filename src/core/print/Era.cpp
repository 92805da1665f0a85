/*
 * Writes dates stored as Heisei years, which count on past 31, in the era the date falls in. Reiwa
 * begins on 1 May of Heisei 31, unless the style keeps Heisei. inReiwa decides the era at whatever
 * precision the caller knows the date, eraYear names the era and its year, and date() checks the
 * date before writing it out.
 */
#include "core/print/Era.h"

#include <QDate>

using namespace Qt::Literals::StringLiterals;

namespace {

// 平成31年 is 2019, the year whose 1 May is 令和元年5月1日.
constexpr int LastHeiseiYear = 31;
constexpr int FirstReiwaMonth = 5;
constexpr int FirstReiwaDay = 1;
constexpr int ReiwaOffset = LastHeiseiYear - 1;
constexpr int HeiseiOffset = 1988; // 平成元年 is 1989
constexpr int LastPossibleYear = 99;

bool inReiwa(int year, int month, int day, Era::Precision precision)
{
    // Only Heisei 31 is split between the eras; any earlier year is Heisei and any later one
    // Reiwa.
    if (year != LastHeiseiYear)
        return year > LastHeiseiYear;
    switch (precision) {
    case Era::Precision::Year:
        // A year known only as Heisei 31 is written as Reiwa.
        return true;
    case Era::Precision::Month:
        return month >= FirstReiwaMonth;
    case Era::Precision::Day:
        break;
    }
    return month > FirstReiwaMonth || (month == FirstReiwaMonth && day >= FirstReiwaDay);
}

QString yearNumber(int year)
{
    return year == 1 ? u"元"_s : QString::number(year);
}

} // namespace

namespace Era {

EraYear eraYear(qint16 heiseiYear, qint16 month, qint16 day, Precision precision, Style style)
{
    if (style == Style::KeepHeisei || !inReiwa(heiseiYear, month, day, precision))
        return {u"平成"_s, yearNumber(heiseiYear)};
    // Heisei 31 from May on is Reiwa 1, written 元; Heisei 32 is Reiwa 2.
    return {u"令和"_s, yearNumber(heiseiYear - ReiwaOffset)};
}

bool isPossibleYear(qint16 heiseiYear)
{
    return heiseiYear >= 1 && heiseiYear <= LastPossibleYear;
}

bool isPossibleMonth(qint16 month)
{
    return month >= 1 && month <= 12;
}

bool isPossibleDate(qint16 heiseiYear, qint16 month, qint16 day)
{
    // The Gregorian year gives the month's length, leap years included: Heisei 32 is 2020, so 29
    // February passes.
    return isPossibleYear(heiseiYear) && isPossibleMonth(month) && day >= 1 &&
           day <= QDate(HeiseiOffset + heiseiYear, month, 1).daysInMonth();
}

QString date(qint16 heiseiYear, qint16 month, qint16 day, Style style)
{
    // A date that cannot exist is written as stored, in Heisei, with Mark after it.
    if (!isPossibleDate(heiseiYear, month, day))
        return u"平成%1年%2月%3日"_s.arg(heiseiYear).arg(month).arg(day) + Mark;
    return eraYear(heiseiYear, month, day, Precision::Day, style).text() +
           u"年%1月%2日"_s.arg(month).arg(day);
}

} // namespace Era
