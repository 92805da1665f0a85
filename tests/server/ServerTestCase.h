/*
 * Shared groundwork for the server tests. A macro fetches the shared server, or skips or fails the
 * test. Helpers open a connection, create a fresh database with the ledger schema, run a folder
 * import or export as the command-line tool would, and render a query's rows as text. Each helper
 * opens its own connection, which closes when the helper returns. A failure comes back as a null
 * pointer, a failed Result or a text, after a warning, so the calling test can QVERIFY on it and
 * see the reason in the log.
 */
#pragma once

// What the server tests share: the server, a fresh ledger database for each test, and the
// steps of the commands without the tool around them.

#include "core/server/FolderLedger.h"
#include "core/server/ServerConnection.h"
#include "core/server/ServerSchema.h"
#include "core/server/ServerTransfer.h"
#include "support/TestServer.h"

#include <QTest>

#include <memory>

namespace ServerTestCase {

// The shared server, or the test is skipped (PostgreSQL not installed) or fails.
#define MILTONA_REQUIRE_SERVER(server)                                                             \
    do {                                                                                           \
        QString reason_;                                                                           \
        bool missing_ = false;                                                                     \
        (server) = TestServer::instance(reason_, missing_);                                        \
        if ((server) == nullptr && missing_)                                                       \
            QSKIP(qPrintable(u"PostgreSQL (initdb, pg_ctl) is not installed; the server "          \
                             u"tests need it: "_s +                                                \
                             reason_));                                                            \
        QVERIFY2((server) != nullptr, qPrintable(reason_));                                        \
    } while (false)

inline std::unique_ptr<ServerConnection> connectTo(const QString& conninfo)
{
    // The reason is printed as a warning, because callers only check the returned pointer for
    // null.
    Result<std::unique_ptr<ServerConnection>> opened = ServerConnection::open(conninfo);
    if (!opened.ok()) {
        qWarning("%s", qPrintable(opened.reason()));
        return nullptr;
    }
    // The connection is moved out of the Result, which leaves the caller as its sole owner.
    return std::move(opened.value());
}

// A database with the ledger's schema in it.
inline std::unique_ptr<TestServer::Database> newLedger(const TestServer& server)
{
    QString reason;
    std::unique_ptr<TestServer::Database> database = server.newDatabase(reason);
    if (!database) {
        qWarning("%s", qPrintable(reason));
        return nullptr;
    }
    // The schema is put in over a connection of its own, which closes when this function returns.
    // The database object outlives that connection and is handed to the caller.
    const std::unique_ptr<ServerConnection> connection = connectTo(database->conninfo());
    if (!connection)
        return nullptr;
    // If the schema cannot be initialised, the test gets no database, rather than an empty one it
    // could misread.
    const Result<ServerSchema::Initialized> done = ServerSchema::init(*connection);
    if (!done.ok()) {
        qWarning("%s", qPrintable(done.reason()));
        return nullptr;
    }
    return database;
}

// Mirrors the import command. The folder and the given year files are read and checked first, so a
// refused folder fails before any connection is opened. afterStep is passed to importLedger
// unchanged.
inline Result<ServerTransfer::Imported> importFolder(const QString& conninfo, const QString& folder,
                                                     const QStringList& years, bool replace,
                                                     const std::function<void()>& afterStep = {})
{
    const Result<FolderLedger> ledger = FolderFiles::read(folder, years);
    if (!ledger.ok())
        return Result<ServerTransfer::Imported>::failure(ledger.reason());
    const std::unique_ptr<ServerConnection> connection = connectTo(conninfo);
    // A failed connection has already been reported by connectTo; here it becomes a plain failure
    // text.
    if (!connection)
        return Result<ServerTransfer::Imported>::failure(QStringLiteral("no connection"));
    return ServerTransfer::importLedger(*connection, ledger.value(), replace, afterStep);
}

// Runs in the opposite order to importFolder. The whole ledger is taken from the server first and
// only then written. years and replace fill WriteOptions in that order.
inline Result<QStringList> exportFolder(const QString& conninfo, const QString& folder, bool years,
                                        bool replace)
{
    const std::unique_ptr<ServerConnection> connection = connectTo(conninfo);
    if (!connection)
        return Result<QStringList>::failure(QStringLiteral("no connection"));
    const Result<FolderLedger> ledger = ServerTransfer::exportLedger(*connection);
    if (!ledger.ok())
        return Result<QStringList>::failure(ledger.reason());
    return FolderFiles::write(folder, ledger.value(), FolderFiles::WriteOptions{years, replace});
}

// The rows a query gives, each row's columns joined with '|', the rows with ' '.
inline QString rows(const QString& conninfo, const QString& sql)
{
    const std::unique_ptr<ServerConnection> connection = connectTo(conninfo);
    if (!connection)
        return QStringLiteral("(no connection)");
    // The query runs as text rows, so each value is read back with toString.
    const Result<ServerRows> query = connection->run(sql, {}, QString());
    if (!query.ok())
        return query.reason();
    const ServerRows& result = query.value();
    QStringList lines;
    // For example, two rows (1, 'a') and (2, null) give "1|a 2|NULL". On a failed query the reason
    // text is returned instead, so a comparison shows it.
    for (int row = 0; row < result.count(); ++row) {
        QStringList columns;
        // Null is tested before value, so a NULL column prints as the word NULL rather than as an
        // empty text.
        for (int i = 0; i < result.columns(); ++i)
            columns << (result.isNull(row, i) ? QStringLiteral("NULL")
                                              : result.value(row, i).toString());
        lines << columns.join(u'|');
    }
    return lines.join(u' ');
}

} // namespace ServerTestCase
