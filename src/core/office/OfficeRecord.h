#pragma once

#include "core/office/SharedState.h"

#include <QString>

#include <array>

// The 33 values of the office data file OfficeReg.csv, in the order the file holds them.
// AccountantName[0] is accountant slot 1; RetireText[i] belongs to AccountantName[i].
struct OfficeRecord final {
    Period period;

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
        state.period = period;
        state.OfficeKind = OfficeKind;
        state.AccountantName = AccountantName;
    }
};
