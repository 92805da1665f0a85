#pragma once

#include "store/SharedState.h"

#include <QString>

#include <array>

// The 33 values of the office data file OfficeReg.csv, in the order the file holds them.
// AccountantName[0] is accountant slot 1; RetireText[i] belongs to AccountantName[i].
struct OfficeRecord final {
    // Both years, then both months, then both days, as everywhere the period travels.
    qint16 PeriodFromYear = 0;
    qint16 PeriodToYear = 0;
    qint16 PeriodFromMonth = 0;
    qint16 PeriodToMonth = 0;
    qint16 PeriodFromDay = 0;
    qint16 PeriodToDay = 0;

    bool OfficeKind = false; // true: a tax accountants' corporation, false: an individual practice

    QString OfficeAddress;
    QString OfficeName;
    std::array<QString, 12> AccountantName;
    std::array<QString, 12> RetireText;

    bool operator==(const OfficeRecord&) const = default;

    // The part of the office data the other windows see: the period, the kind and the names.
    // The address, the office name and the retirement texts stay with the office window.
    void applyTo(SharedState& state) const
    {
        state.PeriodFromYear = PeriodFromYear;
        state.PeriodToYear = PeriodToYear;
        state.PeriodFromMonth = PeriodFromMonth;
        state.PeriodToMonth = PeriodToMonth;
        state.PeriodFromDay = PeriodFromDay;
        state.PeriodToDay = PeriodToDay;
        state.OfficeKind = OfficeKind;
        state.AccountantName = AccountantName;
    }

    // The reverse of applyTo: the period, the kind and the names as the shared state holds them.
    void takeFrom(const SharedState& state)
    {
        PeriodFromYear = state.PeriodFromYear;
        PeriodToYear = state.PeriodToYear;
        PeriodFromMonth = state.PeriodFromMonth;
        PeriodToMonth = state.PeriodToMonth;
        PeriodFromDay = state.PeriodFromDay;
        PeriodToDay = state.PeriodToDay;
        OfficeKind = state.OfficeKind;
        AccountantName = state.AccountantName;
    }
};
