#pragma once

#include "core/base/Result.h"
#include "core/os/SystemCalls.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

class QSaveFile;

namespace WholeFile {

// Writes a new file in the place of path piece by piece through QSaveFile: the bytes go to its
// temporary file beside the old one (without a name where the system allows it, with the old
// file's permissions), which takes the old file's place only at commit(), once every byte is
// synced to the disk, in one rename over it. Until then, and after any failure, the file at path
// is as it was. A path that holds something other than a regular file (a named pipe, a device,
// a folder) is refused, never replaced; a link is followed to its file, which is replaced.
//
// The temporary is written, synced and renamed through the system's calls of this thread
// (SystemCalls::current()): unbuffered, so that a full disk shows in write() itself, and synced
// by this class before the commit, whose own sync Qt does not check.
class Writer final {
public:
    explicit Writer(QString path);
    ~Writer(); // without commit() the temporary file goes and the old file stays
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    Status open();
    Status write(QByteArrayView bytes);
    Status commit();

private:
    Status failure(const QString& sentence, const QString& reason);

    QString m_path;
    std::unique_ptr<QSaveFile> m_file;
    SystemCalls::Handle m_handle;
    qint64 m_written = 0;
};

// Replaces the file at path with bytes, or leaves it as it was.
Status replace(const QString& path, const QByteArray& bytes);

// Keeps a copy of the file at path beside it, under the first name that no file has yet:
// path.bak, then path.2.bak, path.3.bak ... An earlier copy is never replaced, and a copy is
// there whole or not at all. Gives the copy's path.
Result<QString> keepCopy(const QString& path);

// Removes what a keepCopy() cut off by a crash left in folder: only temporaries whose names it
// put on record there before creating them, never a file chosen by the look of its name.
// Returns how many were removed.
int removeRecordedTemporaries(const QString& folder);

// Whether path may be replaced: missing, or a regular file (a link to one counts).
Status checkTarget(const QString& path);

} // namespace WholeFile
