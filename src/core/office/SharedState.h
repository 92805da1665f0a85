#pragma once

#include "core/office/Period.h"

#include <QString>

#include <array>

// What the windows hand each other: the office data the ledger window works with, and the
// accountant the retirement dialog writes for. One instance lives for the whole run and is
// passed to every window that needs it.
// AccountantName[0] is accountant slot 1; RetireFlag likewise.
struct SharedState final {
    Period period;

    std::array<QString, 12> AccountantName;
    bool OfficeKind = false; // true: a tax accountants' corporation, false: an individual practice
    std::array<bool, 12> RetireFlag{};
};
