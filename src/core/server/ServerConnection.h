#pragma once

#include "core/base/Result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>

struct pg_conn;
struct pg_result;

// The rows one statement gave, as libpq holds them.
class ServerRows final {
public:
    ServerRows() = default;

    int count() const;
    int columns() const;
    bool isNull(int row, int column) const;
    QString text(int row, int column) const;
    // A column of the types smallint, integer or bigint.
    qint64 integer(int row, int column) const;
    bool boolean(int row, int column) const;
    // A bytea column's bytes.
    QByteArray bytes(int row, int column) const;
    // The value as the column's type gives it: a number, a truth value, bytes, else text;
    // a null QVariant for NULL.
    QVariant value(int row, int column) const;

private:
    friend class ServerConnection;
    explicit ServerRows(pg_result* result);
    std::shared_ptr<pg_result> m_result;
};

// One connection to the office ledger's PostgreSQL server through libpq, for one thread. Every
// statement's text is a constant of the program; every value travels apart from it as a bound
// parameter (PQexecParams; bytes in binary), so nothing a user typed or a file held is ever
// read as SQL. Failures come back as Japanese sentences with the server's own message
// (ServerReason).
class ServerConnection final {
public:
    // How the rows of a statement come back: as text, or in the server's binary form (bytea
    // without its hexadecimal text; integers as they are).
    enum class Rows { Text, Binary };

    // conninfo: a libpq connection string or URI (ConnectionString). No password is taken.
    static Result<std::unique_ptr<ServerConnection>> open(const QString& conninfo);
    ~ServerConnection();
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

    // Whether the connection is still there as far as libpq knows: a server that went away is
    // found only by the next statement.
    bool isConnected() const;

    // Runs sql with values bound to its placeholders $1, $2, ... in order. A QByteArray is sent
    // as bytea, a bool, an integer, a QString and a QDate as those types; a null QVariant is
    // NULL. A failed statement inside a transaction takes the transaction back at once.
    Result<ServerRows> run(const QString& sql, const QVariantList& values, const QString& doing,
                           Rows rows = Rows::Text);
    Status execute(const QString& sql, const QVariantList& values, const QString& doing);
    // The first column of the one row a statement gives.
    Result<QVariant> single(const QString& sql, const QVariantList& values, const QString& doing);

    Status begin(const QString& doing);
    Status commit(const QString& doing);
    // Takes back what the open transaction did; nothing to do when the connection is gone,
    // since the server takes it back itself.
    void rollback();
    bool inTransaction() const;

    // doing, the cause and libpq's message of the last failure of the connection itself.
    QString failure(const QString& doing) const;

    // The server process that serves this connection, as notifications name their sender.
    int backendPid() const;
    // The socket to watch for what the server sends unasked; -1 when there is none.
    int socket() const;
    // A notification the server delivered: the sending connection's process and the payload.
    struct Notification final {
        int senderPid = 0;
        QString channel;
        QString payload;
    };
    // Reads what the server has sent without waiting, and hands over the notifications that
    // arrived; a failure when the connection is lost.
    Result<QList<Notification>> takeNotifications();

private:
    explicit ServerConnection(pg_conn* connection);

    pg_conn* m_connection = nullptr;
    bool m_broken = false;
};
