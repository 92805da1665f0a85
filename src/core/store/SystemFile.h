#pragma once

#include "core/store/Result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// What lies at a path, looked at through links (a link to a regular file counts as a file).
struct FileKind final {
    enum class Type {
        Missing,
        Regular,
        Folder,
        Fifo,
        CharDevice,
        BlockDevice,
        Socket,
        Other,
        Unknown
    };
    Type type = Type::Unknown;
    qint64 size = 0;
    int error = 0; // why it could not be looked at (Unknown), e.g. a link loop or no permission

    bool exists() const { return type != Type::Missing; }
    bool isRegular() const { return type == Type::Regular; }
    // How messages name what is there instead of a file: 名前付きパイプ, フォルダー, ...
    QString name() const;
};

// A file opened through the system's own calls, so that every failure keeps the system's error
// number and comes back as a Japanese sentence with the path and the reason. Only regular files
// are opened: a named pipe, a device or a folder is refused by its kind before anything waits
// on it, and reads never go past the length the file had when it was opened. Short writes are
// carried on until every byte is written or the system says why it cannot.
class SystemFile final {
public:
    enum class Mode {
        Read,
        ReadWrite,       // the file must exist
        ReadWriteCreate, // created empty when missing
        CreateNew,       // must not exist yet
    };

    SystemFile() = default;
    ~SystemFile();
    SystemFile(SystemFile&& other) noexcept;
    SystemFile& operator=(SystemFile&& other) noexcept;
    SystemFile(const SystemFile&) = delete;
    SystemFile& operator=(const SystemFile&) = delete;

    Status open(const QString& path, Mode mode);
    void close();

    const QString& path() const { return m_path; }
    // The length when opened, kept up to date by write() and truncate().
    qint64 size() const { return m_size; }

    // Up to length bytes from offset, fewer where the file ends.
    Result<QByteArray> read(qint64 offset, qint64 length);
    Status write(qint64 offset, QByteArrayView bytes);
    // Waits until what was written is on the disk itself.
    Status sync();
    Status truncate(qint64 length);

    // The error number of the last step that failed, 0 when none did.
    int lastError() const { return m_error; }

    static FileKind kindOf(const QString& path);
    // Success for a regular file; otherwise the sentence for what is there (or is missing).
    static Status requireRegular(const QString& path);
    // Every byte of a regular file, read with a length known before reading; a file longer
    // than limit is refused.
    static Result<QByteArray> readWhole(const QString& path, qint64 limit);

    // Makes a created, renamed or removed name durable, as the file's own bytes are by sync().
    static Status syncFolder(const QString& folder);
    static Status syncFolderOf(const QString& path);
    // Both in one folder; to must not exist. The folder is synced afterwards.
    static Status rename(const QString& from, const QString& to);
    // Removes a regular file and syncs its folder; a missing file is no failure.
    static Status remove(const QString& path);
    // Creates the folder and the folders above it that are missing.
    static Status makeFolder(const QString& path);

    static QString shown(const QString& path);
    static QString notAFile(const QString& path, const FileKind& kind);
    static QString missing(const QString& path);

private:
    Status fail(const QString& sentence, int error);

    QString m_path;
    int m_fd = -1;
    qint64 m_size = 0;
    int m_error = 0;
};
