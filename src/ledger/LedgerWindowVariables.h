#pragma once

#include <QString>

// The ledger window's own variables. The window object lives for the whole run, so they keep
// their values when the window is closed and loaded again; only its load assigns some anew.
struct LedgerWindowVariables final {
    // Which file the window shows.
    static constexpr qint16 DataView = 1;       // the ledger data file
    static constexpr qint16 YearFileView = 2;   // the year file at OpenPath
    static constexpr qint16 AllPeriodsView = 3; // the backup file (any other value too)

    QString OpenPath;
    int Answer = 0;        // the last message box's answer (1 OK, 2 Cancel, 6 Yes, 7 No)
    qint16 NewTurnNum = 0; // reference number of record 1, from which proposals count on
    bool NoRecordFlag = false;
    bool InputError = false;
    qint16 ViewMode = 0;
    qint16 FirstLiveRow = 0;
};
