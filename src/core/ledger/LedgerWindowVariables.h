#pragma once

#include <QString>

// Which file the ledger window shows. The values are those the window has always used; any
// value other than the data view and the year-file view reads the backup file.
enum class ViewMode : qint16 {
    DataView = 1,       // the ledger data file (一期間, the current period)
    YearFileView = 2,   // the year file at OpenPath
    AllPeriodsView = 3, // the backup file, every record of all periods (全期間)
};

// The ledger window's own variables. The window object lives for the whole run, so they keep
// their values when the window is closed and loaded again; only its load assigns some anew.
struct LedgerWindowVariables final {
    QString OpenPath;
    int Answer = 0;        // the last message box's answer (1 OK, 2 Cancel, 6 Yes, 7 No)
    qint16 NewTurnNum = 0; // reference number of record 1, from which proposals count on
    bool NoRecordFlag = false;
    bool InputError = false;
    // Every load sets the data view before anything reads it.
    ::ViewMode ViewMode = ::ViewMode::DataView;
    qint16 FirstLiveRow = 0;
};
