#pragma once

#include <QString>

// The Japanese sentence for what went wrong on the server: what the program was doing, the
// cause in the user's words where the server's error code tells it (no permission, the
// connection lost, another clerk's write in the way), and always the server's own message, so
// that the office's administrator can look it up.
namespace ServerReason {

// doing: what failed, as a sentence of its own ("サーバーの台帳に書き込めませんでした。").
// sqlState: the server's error code, empty when there is none (libpq's own failures).
// connectionLost: the connection is gone, whatever the error says.
QString describe(const QString& doing, const QString& sqlState, const QString& message,
                 bool connectionLost);

// The cause alone, from the error's SQLSTATE; empty when it says nothing more than the
// server's message does.
QString cause(const QString& sqlState, bool connectionLost);

// The server's (or libpq's) message on one line, in its own words.
QString oneLine(QString message);

} // namespace ServerReason
