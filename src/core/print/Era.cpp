#include "core/print/Era.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// 平成31年 is 2019, the year whose 1 May is 令和元年5月1日.
constexpr int LastHeiseiYear = 31;
constexpr int FirstReiwaMonth = 5;
constexpr int FirstReiwaDay = 1;
constexpr int ReiwaOffset = LastHeiseiYear - 1;

bool inReiwa(int year, int month, int day, Era::Precision precision)
{
    if (year != LastHeiseiYear)
        return year > LastHeiseiYear;
    switch (precision) {
    case Era::Precision::Year:
        return true;
    case Era::Precision::Month:
        return month >= FirstReiwaMonth;
    case Era::Precision::Day:
        break;
    }
    return month > FirstReiwaMonth || (month == FirstReiwaMonth && day >= FirstReiwaDay);
}

} // namespace

namespace Era {

EraYear eraYear(qint16 heiseiYear, qint16 month, qint16 day, Precision precision, Style style)
{
    if (style == Style::KeepHeisei || !inReiwa(heiseiYear, month, day, precision))
        return {u"平成"_s, QString::number(heiseiYear)};
    const int reiwaYear = heiseiYear - ReiwaOffset;
    return {u"令和"_s, reiwaYear == 1 ? u"元"_s : QString::number(reiwaYear)};
}

QString date(qint16 heiseiYear, qint16 month, qint16 day, Style style)
{
    return eraYear(heiseiYear, month, day, Precision::Day, style).text() +
           u"年%1月%2日"_s.arg(month).arg(day);
}

} // namespace Era
