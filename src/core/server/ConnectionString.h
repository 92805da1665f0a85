#pragma once

#include "core/base/Result.h"

#include <QMap>
#include <QString>

// A libpq connection string (host=... dbname=... sslmode=verify-full) or URI
// (postgresql://user@host/db?sslmode=verify-full), read by libpq itself so that it means
// exactly what it means to psql; the connection is made from the very same text. A password is
// refused: the program never keeps one, and libpq finds it in the password file (~/.pgpass), a
// service file, or needs none (peer or certificate authentication).
namespace ConnectionString {

// The options given, by libpq's keyword; the failure to tell when libpq cannot read the text or
// it holds a password.
Result<QMap<QString, QString>> parse(const QString& conninfo);

} // namespace ConnectionString
