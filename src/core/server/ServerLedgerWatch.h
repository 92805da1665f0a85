#pragma once

#include "core/base/Result.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QSocketNotifier;
class ServerConnection;

// Listens, on a connection of its own, for the notices every write on the server ledger sends
// at its commit, so that a program learns when another one changed the ledger. It waits on the
// connection's socket in the event loop: nothing is asked of the server until it sends
// something. The program's own writes are told apart by the server process that sent them.
class ServerLedgerWatch final : public QObject {
    Q_OBJECT

public:
    // ownWrite: whether a notice from that server process is one of this program's writes.
    ServerLedgerWatch(QString conninfo, std::function<bool(int serverPid)> ownWrite,
                      QObject* parent = nullptr);
    ~ServerLedgerWatch() override;

    // Connects and listens; the reason when the server cannot be reached. A watch that is
    // listening already is left as it is.
    Status start();
    bool isListening() const;

    // The notice's channel; its payload names the write ("register", "amend", "delete",
    // "restore" or "renew", then the period and the record or the next period; "office" alone
    // for a save of the office data).
    static QString channel();

signals:
    // Another program registered, amended, deleted or restored a record; note: the notice's
    // payload.
    void changedElsewhere(const QString& note);
    // Another program closed the year: the period this program shows is closed.
    void yearClosedElsewhere();
    // The watching connection was lost: changes are no longer noticed until start() again.
    void lost(const QString& reason);

private:
    void readNotices();

    QString m_conninfo;
    std::function<bool(int)> m_ownWrite;
    std::unique_ptr<ServerConnection> m_connection;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
