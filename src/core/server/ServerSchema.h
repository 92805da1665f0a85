#pragma once

#include "core/base/Result.h"

#include <QString>

class ServerConnection;

// The office ledger's tables on the server, all in the schema "miltona", and the group role
// "miltona_clerk" that the office's clerks are made members of. The schema carries its version
// in miltona.schema_version; init() creates it or brings an older one up to this program's, one
// version at a time, all in one transaction.
//
//   office, office_accountants   OfficeReg.csv: its bytes as the truth, its 33 values as columns
//   periods                      the periods of the ledger, oldest first, the current one last;
//                                a closed period by the name of its year file, with the office
//                                data kept beside it
//   records                      each period's own file: its records' 296 bytes as the truth,
//                                by period and record number, with a row version and the
//                                searchable columns made from the bytes (RecordColumns)
//   history_records              the history of all periods (Vandrel_Bup.dat), the same way,
//                                each record paired with its period's record where they agree
//   change_history               every change to a record: when, by whom (the computer's user
//                                and the server's), which record, the kind, the bytes before
//                                and after, whether it was late, and the chain of digests;
//                                never changed or removed, not even by the tables' owner
//   history_set_aside            every full history set aside (version 2), each by its number
//                                with when and by whom, its records as they were numbered; the
//                                history then keeps only its last records, numbered from 1
//                                (set_history_aside(), which runs with the owner's rights)
//
// miltona_clerk may read and write what the program writes and nothing more: SELECT, INSERT
// and UPDATE on the ledger's tables, SELECT and INSERT on the change history, SELECT on the
// version; SELECT on the histories set aside and EXECUTE on set_history_aside(); no DELETE, no
// TRUNCATE, no table or schema of its own.
namespace ServerSchema {

inline constexpr int Version = 2;
QString clerkRole();

// The key of the advisory lock that work on the whole ledger holds (init, import, the
// year-end renewal), so that no two of them run at once.
inline constexpr qint64 LedgerLockKey = 0x4D494C544F4E41; // "MILTONA"

struct Initialized final {
    int from = 0; // 0: there was no schema
    int to = 0;
};
// Needs a role that may create schemas in the database, and roles when miltona_clerk is not
// there yet. upTo stops at an older version, as an older program left its ledger (for tests
// of the migrations).
Result<Initialized> init(ServerConnection& connection, int upTo = Version);

// The schema's version in the database, 0 when there is none; fails when the database holds a
// schema "miltona" that is not a ledger's, or one of a newer program.
Result<int> version(ServerConnection& connection);

// Success when the ledger's schema is there at this program's version; otherwise the sentence
// that says to run "miltona-ledger server init".
Status requireCurrent(ServerConnection& connection);

} // namespace ServerSchema
