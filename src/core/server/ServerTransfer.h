#pragma once

#include "core/base/Result.h"
#include "core/server/FolderLedger.h"

#include <functional>

class ServerConnection;

// Moving an office's ledger onto the server and back, byte for byte: what import writes,
// export gives back exactly (the data file, the history of all periods, the office file, each
// year file with the office data beside it).
namespace ServerTransfer {

struct Imported final {
    qint32 dataRecords = 0;
    qint32 historyRecords = 0;
    int yearFiles = 0;
    int periods = 0;
    bool office = false;
};

// Writes the ledger into the server's ledger in one transaction: all of it, or nothing when
// anything fails, the server going away included. The server's ledger must be empty; with
// replace, a ledger that holds records or office data is replaced, but never one whose change
// history holds entries (that is the record of the clerks' work). afterStep runs after each
// block of rows is sent, inside the transaction.
Result<Imported> importLedger(ServerConnection& connection, const FolderLedger& ledger,
                              bool replace, const std::function<void()>& afterStep = {});

// The history of all periods as Vandrel_Bup.dat holds it, read in the connection's transaction.
Result<QByteArray> historyFile(ServerConnection& connection);

// Reads the server's ledger as the files hold it, all from one snapshot of the server.
Result<FolderLedger> exportLedger(ServerConnection& connection);

} // namespace ServerTransfer
