#pragma once

#include <QByteArray>

// Ledger files as an office fills them, for the benchmarks: clients' names and addresses, kinds
// of work, dispositions, accountants and remarks in Japanese at the lengths offices write them
// (some filling their fields), dates that move through the periods, one record in twenty
// deleted (never the first). The same call gives the same bytes every time.
namespace LedgerGenerator {

// The most records the list holds.
constexpr int FullRecords = 32766;
// Ten periods in the backup file, as the all-periods view reads it, up to what a file holds.
constexpr int BackupPeriods = 10;

// The data file of one period: records numbered from 1.
QByteArray fullLedger(int records = FullRecords);

// The backup file of ten periods: each period's records numbered from 1 again, its dates in its
// own year, 32,767 records in all.
QByteArray tenYearBackup();

} // namespace LedgerGenerator
