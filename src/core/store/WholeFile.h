#pragma once

#include "core/store/Result.h"

#include <QByteArray>
#include <QString>

namespace WholeFile {

// Replaces the file at path with bytes, or leaves it as it was: the bytes go to a temporary
// file beside it, which takes the old file's place only once every byte is on disk.
Status replace(const QString& path, const QByteArray& bytes);

} // namespace WholeFile
