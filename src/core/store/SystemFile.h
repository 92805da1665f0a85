#pragma once

#include "core/base/Result.h"
#include "core/os/SystemCalls.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// Which file a path leads to, whatever name it goes by: the device and the file's number on it.
// Two paths name the same file exactly when their identities are equal; a file put in another's
// place (copied over, renamed over) has another identity.
struct FileIdentity final {
    quint64 device = 0;
    quint64 file = 0;

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// What lies at a path, looked at through links (a link to a regular file counts as a file).
struct FileKind final {
    using Type = SystemCalls::Type;
    Type type = Type::Unknown;
    qint64 size = 0;
    int error = 0; // why it could not be looked at (Unknown), e.g. a link loop or no permission

    bool exists() const { return type != Type::Missing; }
    bool isRegular() const { return type == Type::Regular; }
    // How messages name what is there instead of a file: 名前付きパイプ, フォルダー, ...
    QString name() const;
};

// A file opened through the system's own calls (SystemCalls::current(): the system's, or a test's
// failing device), so that every failure keeps the system's error number and comes back as a
// Japanese sentence with the path and the reason. Only regular files
// are opened: a named pipe, a device or a folder is refused by its kind before anything waits
// on it, and reads never go past the length the file had when it was opened. Short writes are
// carried on until every byte is written or the system says why it cannot.
class SystemFile final {
public:
    // Read; ReadWrite: the file must exist; ReadWriteCreate: created empty when missing;
    // CreateNew: must not exist yet.
    using Mode = SystemCalls::Mode;
    // Whether a link at the path itself is followed to its file; a link that is not followed
    // is refused like any other thing that is not a regular file.
    using Links = SystemCalls::Links;

    SystemFile() = default;
    ~SystemFile();
    SystemFile(SystemFile&& other) noexcept;
    SystemFile& operator=(SystemFile&& other) noexcept;
    SystemFile(const SystemFile&) = delete;
    SystemFile& operator=(const SystemFile&) = delete;

    Status open(const QString& path, Mode mode, Links links = Links::Follow);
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
    // What lies at the path itself: a link is a SymLink, not the file it leads to.
    static FileKind linkKindOf(const QString& path);
    // The identity of the file at path (links followed); nothing when there is none.
    static std::optional<FileIdentity> identityOf(const QString& path);
    // The path with every link and every "." and ".." resolved; empty when it leads nowhere.
    static QString canonicalPath(const QString& path);
    // Success for a regular file; otherwise the sentence for what is there (or is missing).
    static Status requireRegular(const QString& path);
    // Every byte of a regular file, read with a length known before reading; a file longer
    // than limit is refused.
    static Result<QByteArray> readWhole(const QString& path, qint64 limit,
                                        Links links = Links::Follow);

    // Makes a created, renamed or removed name durable, as the file's own bytes are by sync().
    static Status syncFolder(const QString& folder);
    static Status syncFolderOf(const QString& path);
    // Both in one folder; to must not exist. The folder is synced afterwards.
    static Status rename(const QString& from, const QString& to);
    // Removes a regular file and syncs its folder; a missing file is no failure.
    static Status remove(const QString& path);
    // Creates the folder and the folders above it that are missing.
    static Status makeFolder(const QString& path);
    // Whether files can be created in the folder and removed from it; else the reason why not
    // (no permission, a read-only file system), before anything is done there.
    static Status requireWritableFolder(const QString& folder);
    // Whether the file could be removed now: its folder writable, and the file itself not held
    // against removal (read-only on Windows, immutable or append-only on Linux).
    static Status requireRemovable(const QString& path);

    // The bytes of a path as the system takes them. Names on disk are bytes; those that are
    // not UTF-8 come into a QString through decodedName(), which keeps each byte that is not
    // part of a UTF-8 character as a lone surrogate U+DC80..U+DCFF, and go back to the same
    // bytes here, so a file is opened by the name it has.
    static QByteArray encodedName(const QString& path);
    static QString decodedName(const QByteArray& bytes);
    // Whether the path holds such bytes: Qt's own file classes would open another name.
    static bool hasUndecodedBytes(const QString& path);

    // A path as the system's calls take it, and back.
    static SystemCalls::Path systemPath(const QString& path);
    static QString fromSystemPath(const SystemCalls::Path& path);

    static QString shown(const QString& path);
    // Why a file of size bytes is not read whole, limit being the most that is.
    static QString tooLarge(const QString& path, qint64 size, qint64 limit);
    static QString notAFile(const QString& path, const FileKind& kind);
    static QString missing(const QString& path);

private:
    Status fail(const QString& sentence, int error);

    QString m_path;
    SystemCalls::Handle m_handle;
    qint64 m_size = 0;
    int m_error = 0;
};
