#include "core/server/ServerConnection.h"

#include "core/server/ConnectionString.h"
#include "core/server/ServerReason.h"

#include <libpq-fe.h>

#include <QDate>
#include <QtEndian>

#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

// The server's numbers for the types a value is sent as or read from (pg_type).
enum TypeOid : Oid {
    BoolOid = 16,
    ByteaOid = 17,
    Int8Oid = 20,
    Int2Oid = 21,
    Int4Oid = 23,
    TextOid = 25,
    DateOid = 1082,
};

QString errorField(const PGresult* result, int field)
{
    const char* value = result != nullptr ? PQresultErrorField(result, field) : nullptr;
    return value != nullptr ? QString::fromUtf8(value) : QString();
}

// A value as libpq takes it: its bytes, whether they are binary, and the type they are of.
struct Parameter final {
    QByteArray bytes;
    bool null = false;
    bool binary = false;
    Oid type = 0;
};

Result<Parameter> parameterOf(const QVariant& value)
{
    Parameter p;
    p.null = value.isNull();
    switch (value.metaType().id()) {
    case QMetaType::QByteArray:
        p.bytes = value.toByteArray();
        p.binary = true;
        p.type = ByteaOid;
        break;
    case QMetaType::Bool:
        p.bytes = value.toBool() ? "t" : "f";
        p.type = BoolOid;
        break;
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
        p.bytes = QByteArray::number(value.toInt());
        p.type = Int4Oid;
        break;
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        p.bytes = QByteArray::number(value.toLongLong());
        p.type = Int8Oid;
        break;
    case QMetaType::QDate:
        p.bytes = value.toDate().toString(Qt::ISODate).toLatin1();
        p.type = DateOid;
        break;
    case QMetaType::QString:
        p.bytes = value.toString().toUtf8();
        p.type = TextOid;
        break;
    default:
        return Result<Parameter>::failure(
            u"サーバーに送れない種類の値です（%1）。"_s.arg(QString::fromLatin1(value.typeName())));
    }
    // A text travels up to its first NUL byte: one inside would cut it short unseen.
    if (!p.null && !p.binary && p.bytes.contains('\0'))
        return Result<Parameter>::failure(u"NUL文字を含む文字列はサーバーに送れません。"_s);
    return Result<Parameter>::success(std::move(p));
}

} // namespace

ServerRows::ServerRows(pg_result* result) : m_result(result, PQclear) {}

int ServerRows::count() const
{
    return m_result ? PQntuples(m_result.get()) : 0;
}

int ServerRows::columns() const
{
    return m_result ? PQnfields(m_result.get()) : 0;
}

bool ServerRows::isNull(int row, int column) const
{
    return PQgetisnull(m_result.get(), row, column) != 0;
}

QString ServerRows::text(int row, int column) const
{
    return QString::fromUtf8(PQgetvalue(m_result.get(), row, column),
                             PQgetlength(m_result.get(), row, column));
}

qint64 ServerRows::integer(int row, int column) const
{
    const char* value = PQgetvalue(m_result.get(), row, column);
    if (PQfformat(m_result.get(), column) == 0)
        return QByteArray(value, PQgetlength(m_result.get(), row, column)).toLongLong();
    switch (PQftype(m_result.get(), column)) {
    case Int2Oid:
        return qFromBigEndian<qint16>(value);
    case Int4Oid:
        return qFromBigEndian<qint32>(value);
    default:
        return qFromBigEndian<qint64>(value);
    }
}

bool ServerRows::boolean(int row, int column) const
{
    const char* value = PQgetvalue(m_result.get(), row, column);
    if (PQfformat(m_result.get(), column) == 0)
        return value[0] == 't';
    return value[0] != 0;
}

QByteArray ServerRows::bytes(int row, int column) const
{
    const char* value = PQgetvalue(m_result.get(), row, column);
    const int length = PQgetlength(m_result.get(), row, column);
    if (PQfformat(m_result.get(), column) != 0)
        return QByteArray(value, length);
    // The text form of bytea: \x and two hexadecimal digits a byte.
    if (length >= 2 && value[0] == '\\' && value[1] == 'x')
        return QByteArray::fromHex(QByteArray::fromRawData(value + 2, length - 2));
    return QByteArray(value, length);
}

QVariant ServerRows::value(int row, int column) const
{
    if (isNull(row, column))
        return QVariant();
    switch (PQftype(m_result.get(), column)) {
    case Int2Oid:
    case Int4Oid:
    case Int8Oid:
        return QVariant(integer(row, column));
    case BoolOid:
        return QVariant(boolean(row, column));
    case ByteaOid:
        return QVariant(bytes(row, column));
    default:
        return QVariant(text(row, column));
    }
}

ServerConnection::ServerConnection(pg_conn* connection) : m_connection(connection) {}

ServerConnection::~ServerConnection()
{
    PQfinish(m_connection);
}

Result<std::unique_ptr<ServerConnection>> ServerConnection::open(const QString& conninfo)
{
    using Opened = Result<std::unique_ptr<ServerConnection>>;
    const Result<QMap<QString, QString>> options = ConnectionString::parse(conninfo);
    if (!options.ok())
        return Opened::failure(options.reason());

    // The connection string is libpq's to read, as psql reads it. What comes before it in the
    // lists is a default it may change; what comes after is the program's own.
    const QByteArray text = conninfo.toUtf8();
    const char* const keywords[] = {"fallback_application_name", "connect_timeout", "dbname",
                                    "client_encoding", nullptr};
    const char* const values[] = {"miltona", "10", text.constData(), "UTF8", nullptr};
    PGconn* connection = PQconnectdbParams(keywords, values, 1);
    if (connection == nullptr)
        return Opened::failure(u"サーバーに接続するためのメモリーが足りません。"_s);
    auto opened = std::unique_ptr<ServerConnection>(new ServerConnection(connection));
    if (PQstatus(connection) != CONNECTION_OK)
        // A refused connection carries no error code, only the server's or libpq's words.
        return Opened::failure(ServerReason::describe(
            u"サーバーの台帳（%1）に接続できませんでした。接続先（サーバー、データベース、"
            u"利用者）と認証の設定を確かめてください。"_s.arg(conninfo),
            QString(), QString::fromUtf8(PQerrorMessage(connection)), false));
    // The server's notices (an object that exists already, say) are no failures and would
    // only clutter the tool's output, where libpq writes them.
    PQsetNoticeProcessor(
        connection, [](void*, const char*) {}, nullptr);
    return Opened::success(std::move(opened));
}

bool ServerConnection::isConnected() const
{
    return !m_broken && PQstatus(m_connection) == CONNECTION_OK;
}

Result<ServerRows> ServerConnection::run(const QString& sql, const QVariantList& values,
                                         const QString& doing, Rows rows)
{
    std::vector<Parameter> parameters;
    parameters.reserve(std::size_t(values.size()));
    for (const QVariant& value : values) {
        Result<Parameter> p = parameterOf(value);
        if (!p.ok()) {
            rollback();
            return Result<ServerRows>::failure(doing + p.reason());
        }
        parameters.push_back(std::move(p.value()));
    }
    std::vector<const char*> data;
    std::vector<int> lengths;
    std::vector<int> formats;
    std::vector<Oid> types;
    for (const Parameter& p : parameters) {
        data.push_back(p.null ? nullptr : p.bytes.constData());
        lengths.push_back(int(p.bytes.size()));
        formats.push_back(p.binary ? 1 : 0);
        types.push_back(p.type);
    }
    const QByteArray statement = sql.toUtf8();
    ServerRows result(PQexecParams(m_connection, statement.constData(), int(parameters.size()),
                                   types.data(), data.data(), lengths.data(), formats.data(),
                                   rows == Rows::Binary ? 1 : 0));
    const ExecStatusType status =
        result.m_result ? PQresultStatus(result.m_result.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return Result<ServerRows>::success(std::move(result));

    const PGresult* failed = result.m_result.get();
    QString message = errorField(failed, PG_DIAG_MESSAGE_PRIMARY);
    if (message.isEmpty())
        message = QString::fromUtf8(PQerrorMessage(m_connection));
    const QString sqlState = errorField(failed, PG_DIAG_SQLSTATE);
    // Every failure the server reports has its code; one without is libpq's own: it could not
    // reach the server over this connection (libpq does not always mark it bad at once).
    if (sqlState.isEmpty())
        m_broken = true;
    const QString reason = ServerReason::describe(doing, sqlState, message, !isConnected());
    // The server refuses everything but a rollback in a failed transaction.
    rollback();
    return Result<ServerRows>::failure(reason);
}

Status ServerConnection::execute(const QString& sql, const QVariantList& values,
                                 const QString& doing)
{
    return run(sql, values, doing).status();
}

Result<QVariant> ServerConnection::single(const QString& sql, const QVariantList& values,
                                          const QString& doing)
{
    const Result<ServerRows> rows = run(sql, values, doing);
    if (!rows.ok())
        return Result<QVariant>::failure(rows.reason());
    if (rows.value().count() < 1 || rows.value().columns() < 1)
        return Result<QVariant>::failure(doing + u"サーバーの応答に値がありません。"_s);
    return Result<QVariant>::success(rows.value().value(0, 0));
}

Status ServerConnection::begin(const QString& doing)
{
    return execute(u"BEGIN"_s, {}, doing);
}

Status ServerConnection::commit(const QString& doing)
{
    // A transaction the server has already refused answers COMMIT with a rollback, and says
    // nothing of a failure.
    if (PQtransactionStatus(m_connection) == PQTRANS_INERROR) {
        rollback();
        return Status::failure(doing + u"書き込みはサーバーが取り消しました。"_s);
    }
    return execute(u"COMMIT"_s, {}, doing);
}

void ServerConnection::rollback()
{
    if (!isConnected() || PQtransactionStatus(m_connection) == PQTRANS_IDLE)
        return;
    PQclear(PQexec(m_connection, "ROLLBACK"));
}

bool ServerConnection::inTransaction() const
{
    const PGTransactionStatusType status = PQtransactionStatus(m_connection);
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
}

QString ServerConnection::failure(const QString& doing) const
{
    return ServerReason::describe(doing, QString(), QString::fromUtf8(PQerrorMessage(m_connection)),
                                  !isConnected());
}

int ServerConnection::backendPid() const
{
    return PQbackendPID(m_connection);
}

int ServerConnection::socket() const
{
    return PQsocket(m_connection);
}

Result<QList<ServerConnection::Notification>> ServerConnection::takeNotifications()
{
    using Taken = Result<QList<Notification>>;
    // The server's last words before it closes the connection can still be read; the closed
    // connection shows in its status.
    if (PQconsumeInput(m_connection) == 0 || PQstatus(m_connection) == CONNECTION_BAD) {
        m_broken = true;
        return Taken::failure(failure(u"サーバーからの知らせを受け取れませんでした。"_s));
    }
    QList<Notification> taken;
    while (PGnotify* note = PQnotifies(m_connection)) {
        taken.append(
            {note->be_pid, QString::fromUtf8(note->relname), QString::fromUtf8(note->extra)});
        PQfreemem(note);
    }
    return Taken::success(std::move(taken));
}
