#pragma once

#include <QString>

#include <array>

// What the windows hand each other: the ledger window's place in its file and the office
// data. One instance lives for the whole run and is passed to every window that needs it.
// AccountantName[0] is accountant slot 1; RetireFlag likewise.
struct SharedState final {
    qint16 CurrentRecord = 0;
    qint32 RecordCount = 0;

    // Wherever the six period values travel together they keep this order: both years, then
    // both months, then both days.
    qint16 PeriodFromYear = 0;
    qint16 PeriodToYear = 0;
    qint16 PeriodFromMonth = 0;
    qint16 PeriodToMonth = 0;
    qint16 PeriodFromDay = 0;
    qint16 PeriodToDay = 0;

    std::array<QString, 12> AccountantName;
    bool OfficeKind = false; // true: a tax accountants' corporation, false: an individual practice
    std::array<bool, 12> RetireFlag{};
};
