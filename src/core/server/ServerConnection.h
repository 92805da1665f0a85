#pragma once

#include "core/store/Result.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <memory>

// One connection to the office ledger's PostgreSQL server through Qt's PostgreSQL driver
// (QPSQL), for one thread. Every statement goes through run(): its text is a constant of the
// program and every value is bound, so nothing a user typed or a file held is ever read as SQL.
// Failures come back as Japanese sentences with the server's own message (ServerReason).
class ServerConnection final {
public:
    // conninfo: a libpq connection string or URI (ConnectionString). No password is taken.
    static Result<std::unique_ptr<ServerConnection>> open(const QString& conninfo);
    ~ServerConnection();
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

    QSqlDatabase database() const;
    // Whether the server is still there for this connection.
    bool isConnected() const;

    // Prepares sql, binds values in order to its ? placeholders and runs it; a constant
    // statement without values is run as it is. A query read row by row (forwardOnly) must be
    // read to its end before the next statement runs.
    Result<QSqlQuery> run(const QString& sql, const QVariantList& values, const QString& doing,
                          bool forwardOnly = true);
    Status execute(const QString& sql, const QVariantList& values, const QString& doing);
    // The first column of the one row a statement gives.
    Result<QVariant> single(const QString& sql, const QVariantList& values, const QString& doing);

    Status begin(const QString& doing);
    Status commit(const QString& doing);
    // Takes back what the open transaction did; nothing to do when the connection is gone,
    // since the server takes it back itself. A statement that fails inside a transaction has
    // already taken it back (the server would refuse anything else in it).
    void rollback();

    // doing, the cause and the server's message of the last failure of the connection itself.
    QString failure(const QString& doing) const;

private:
    explicit ServerConnection(QString name);

    QString m_name;
    bool m_inTransaction = false;
};
