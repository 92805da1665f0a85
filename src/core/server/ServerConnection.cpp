#include "core/server/ServerConnection.h"

#include "core/server/ConnectionString.h"
#include "core/server/ServerReason.h"

#include <QAtomicInteger>
#include <QSqlDriver>
#include <QSqlError>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString DriverName = u"QPSQL"_s;

QString nextConnectionName()
{
    static QAtomicInteger<quint64> counter;
    return u"miltona-server-%1"_s.arg(counter.fetchAndAddRelaxed(1) + 1);
}

} // namespace

ServerConnection::ServerConnection(QString name) : m_name(std::move(name)) {}

ServerConnection::~ServerConnection()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

Result<std::unique_ptr<ServerConnection>> ServerConnection::open(const QString& conninfo)
{
    using Opened = Result<std::unique_ptr<ServerConnection>>;
    const Result<ConnectionString::Options> options = ConnectionString::parse(conninfo);
    if (!options.ok())
        return Opened::failure(options.reason());
    if (!QSqlDatabase::isDriverAvailable(DriverName))
        return Opened::failure(
            u"PostgreSQL に接続するための Qt のドライバー（QPSQL）がありません。Debian では "
            u"libqt6sql6-psql パッケージを入れてください。"_s);

    auto connection = std::unique_ptr<ServerConnection>(new ServerConnection(nextConnectionName()));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(DriverName, connection->m_name);
        db.setHostName(options.value().host);
        db.setDatabaseName(options.value().database);
        db.setUserName(options.value().user);
        db.setConnectOptions(options.value().connectOptions);
        if (!db.open())
            // A refused connection carries no error code, only the server's or libpq's words.
            return Opened::failure(ServerReason::describe(
                u"サーバーの台帳（%1）に接続できませんでした。接続先（サーバー、データベース、"
                u"利用者）と認証の設定を確かめてください。"_s.arg(conninfo),
                db.lastError(), false));
    }
    // The server's notices (an object that exists already, say) are no failures and would only
    // clutter the tool's output, where libpq writes them.
    if (Status quiet = connection->execute(u"SET client_min_messages TO error"_s, {},
                                           u"接続の設定ができませんでした。"_s);
        !quiet.ok())
        return Opened::failure(quiet.reason());
    return Opened::success(std::move(connection));
}

QSqlDatabase ServerConnection::database() const
{
    return QSqlDatabase::database(m_name, false);
}

bool ServerConnection::isConnected() const
{
    const QSqlDatabase db = database();
    return db.isValid() && db.isOpen();
}

Result<QSqlQuery> ServerConnection::run(const QString& sql, const QVariantList& values,
                                        const QString& doing, bool forwardOnly)
{
    QSqlQuery query(database());
    query.setForwardOnly(forwardOnly);
    // A statement without values is sent as it is: the server prepares only queries, never
    // the schema's statements, and a constant text has nothing to bind.
    bool done = false;
    if (values.isEmpty()) {
        done = query.exec(sql);
    } else if (query.prepare(sql)) {
        for (const QVariant& value : values)
            query.addBindValue(value);
        done = query.exec();
    }
    if (!done) {
        const QString reason = ServerReason::describe(doing, query.lastError(), !isConnected());
        // The server refuses everything but a rollback in a failed transaction, Qt's freeing
        // of this very statement included, so the rollback comes first.
        rollback();
        return Result<QSqlQuery>::failure(reason);
    }
    return Result<QSqlQuery>::success(std::move(query));
}

Status ServerConnection::execute(const QString& sql, const QVariantList& values,
                                 const QString& doing)
{
    return run(sql, values, doing).status();
}

Result<QVariant> ServerConnection::single(const QString& sql, const QVariantList& values,
                                          const QString& doing)
{
    Result<QSqlQuery> query = run(sql, values, doing);
    if (!query.ok())
        return Result<QVariant>::failure(query.reason());
    if (!query.value().next())
        return Result<QVariant>::failure(
            ServerReason::describe(doing, query.value().lastError(), !isConnected()));
    QVariant value = query.value().value(0);
    while (query.value().next()) {
    }
    return Result<QVariant>::success(std::move(value));
}

Status ServerConnection::begin(const QString& doing)
{
    QSqlDatabase db = database();
    if (!db.transaction())
        return Status::failure(ServerReason::describe(doing, db.lastError(), !isConnected()));
    m_inTransaction = true;
    return Status::success();
}

Status ServerConnection::commit(const QString& doing)
{
    m_inTransaction = false;
    QSqlDatabase db = database();
    if (!db.commit())
        return Status::failure(ServerReason::describe(doing, db.lastError(), !isConnected()));
    return Status::success();
}

void ServerConnection::rollback()
{
    if (!m_inTransaction)
        return;
    m_inTransaction = false;
    if (!isConnected())
        return;
    QSqlDatabase db = database();
    db.rollback();
}

QString ServerConnection::failure(const QString& doing) const
{
    return ServerReason::describe(doing, database().lastError(), !isConnected());
}
