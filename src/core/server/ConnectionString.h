#pragma once

#include "core/store/Result.h"

#include <QString>

// A libpq connection string (host=... dbname=... sslmode=verify-full) or URI
// (postgresql://user@host/db?sslmode=verify-full), read by libpq itself so that it means
// exactly what it means to psql, and turned into what Qt's PostgreSQL driver takes. The driver
// writes the host, the database and the user into its own quoted string, but hands the other
// options on after changing every ';' into a space, so they are quoted here and a value with a
// ';' is refused rather than changed. A password is refused too: the program never keeps one,
// and libpq finds it in the password file (~/.pgpass), a service file, or needs none (peer or
// certificate authentication).
namespace ConnectionString {

struct Options final {
    QString host;
    QString database;
    QString user;
    QString connectOptions; // key='value' pairs, each value quoted for libpq
};

Result<Options> parse(const QString& conninfo);

} // namespace ConnectionString
