#pragma once

#include <QtGlobal>

// The ledger window's own variables. The window object lives for the whole run, so they keep
// their values when the window is closed and loaded again; only its load assigns them anew.
struct LedgerWindowVariables final {
    qint16 NewTurnNum = 0; // reference number of record 1, from which proposals count on
};
