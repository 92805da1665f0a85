#pragma once

#include <QtGlobal>

// Which file the ledger window shows. The values are those the window has always used; any
// value other than the data view and the year-file view reads the backup file.
enum class ViewMode : qint16 {
    DataView = 1,       // the ledger data file (一期間, the current period)
    YearFileView = 2,   // a year file the user chose
    AllPeriodsView = 3, // the backup file, every record of all periods (全期間)
};
