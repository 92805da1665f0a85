#pragma once

#include "core/store/Result.h"

#include <QByteArray>
#include <QString>

namespace WholeFile {

// Replaces the file at path with bytes, or leaves it as it was: the bytes go to a temporary
// file beside it, which takes the old file's place only once every byte is on disk.
Status replace(const QString& path, const QByteArray& bytes);

// Keeps a copy of the file at path beside it, under the first name that no file has yet:
// path.bak, then path.2.bak, path.3.bak ... An earlier copy is never replaced, and a copy is
// there whole or not at all. Gives the copy's path.
Result<QString> keepCopy(const QString& path);

} // namespace WholeFile
