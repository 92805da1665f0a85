/*
 * Reads and writes whole files for the tests. A failed read becomes an empty array or a marker
 * that names the path.
 */
#include "support/FileBytes.h"

#include <QFile>

#include <optional>

namespace {

std::optional<QByteArray> read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

} // namespace

QByteArray bytesOf(const QString& path)
{
    return read(path).value_or(QByteArray());
}

QByteArray bytesOfExisting(const QString& path)
{
    // The marker cannot be mistaken for the contents of an empty file.
    return read(path).value_or("<unreadable: " + path.toUtf8() + '>');
}

bool writeBytes(const QString& path, QByteArrayView bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Empty bytes skip the write, leaving the file truncated to nothing.
    return bytes.isEmpty() || file.write(bytes.data(), bytes.size()) == bytes.size();
}
