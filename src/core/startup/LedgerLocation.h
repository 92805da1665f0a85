#pragma once

#include "core/base/Result.h"

#include <QString>
#include <QStringList>

class QSettings;

// Where this run keeps the ledger: the data folder's files, or an office ledger on a PostgreSQL
// server named by a libpq connection string. "--server CONNINFO" (or "--server=CONNINFO") on the
// command line wins; without it the connection string saved in the program's settings counts,
// and an empty one means the data folder.
struct LedgerLocation final {
    // Empty: the data folder.
    QString server;

    bool onServer() const { return !server.isEmpty(); }

    // The location these arguments and the saved connection string choose; the failure to tell
    // when --server names nothing.
    static Result<LedgerLocation> resolve(const QStringList& arguments, const QString& saved);

    // The connection string kept in the settings: nothing else is ever saved there, never a
    // password (the text is checked before it is saved).
    static QString savedServer(const QSettings& settings);
    // An empty text takes the saved one away: the data folder again.
    static Status saveServer(QSettings& settings, const QString& conninfo);
    static QString settingsKey();
};
