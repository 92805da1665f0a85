#include "core/server/ServerLedgerWatch.h"

#include "core/server/ServerConnection.h"

#include <QSocketNotifier>

using namespace Qt::Literals::StringLiterals;

ServerLedgerWatch::ServerLedgerWatch(QString conninfo, std::function<bool(int)> ownWrite,
                                     QObject* parent)
    : QObject(parent), m_conninfo(std::move(conninfo)), m_ownWrite(std::move(ownWrite))
{}

ServerLedgerWatch::~ServerLedgerWatch() = default;

QString ServerLedgerWatch::channel()
{
    return u"miltona_ledger"_s;
}

bool ServerLedgerWatch::isListening() const
{
    return m_notifier != nullptr && m_connection && m_connection->isConnected();
}

Status ServerLedgerWatch::start()
{
    if (isListening())
        return Status::success();
    m_notifier.reset();
    m_connection.reset();
    Result<std::unique_ptr<ServerConnection>> opened = ServerConnection::open(m_conninfo);
    if (!opened.ok())
        return Status::failure(opened.reason());
    // LISTEN takes no parameters; the channel is the program's own constant.
    if (Status listening = opened.value()->execute(
            u"LISTEN miltona_ledger"_s, {}, u"他の端末の変更を待つ準備ができませんでした。"_s);
        !listening.ok())
        return listening;
    m_connection = std::move(opened.value());
    m_notifier =
        std::make_unique<QSocketNotifier>(qintptr(m_connection->socket()), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &ServerLedgerWatch::readNotices);
    return Status::success();
}

void ServerLedgerWatch::readNotices()
{
    Result<QList<ServerConnection::Notification>> taken = m_connection->takeNotifications();
    if (!taken.ok()) {
        // A dead socket stays readable: the notifier goes before it spins.
        m_notifier->setEnabled(false);
        m_notifier.release()->deleteLater();
        m_connection.reset();
        emit lost(taken.reason());
        return;
    }
    for (const ServerConnection::Notification& notice : std::as_const(taken.value())) {
        if (notice.channel != channel() || m_ownWrite(notice.senderPid))
            continue;
        // A save of the office data changes no record: the list stays as it is.
        if (notice.payload == u"office"_s)
            continue;
        if (notice.payload.startsWith(u"renew "_s)) {
            // Whatever else came in was in the period now closed.
            emit yearClosedElsewhere();
            return;
        }
        emit changedElsewhere(notice.payload);
    }
}
