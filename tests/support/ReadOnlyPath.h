#pragma once

#include <QString>

// While one of these lives, a file or a folder cannot be written by this process: a file
// cannot be opened for writing, a folder takes no new name and gives none up, as on a
// read-only share. The write permissions are taken away; a process whose rights pass them by
// (root) gets the file system's immutable flag instead, where it has one. active() is false
// where neither holds, and the tests that need it skip.
class ReadOnlyPath final {
public:
    explicit ReadOnlyPath(QString path);
    ~ReadOnlyPath();
    ReadOnlyPath(const ReadOnlyPath&) = delete;
    ReadOnlyPath& operator=(const ReadOnlyPath&) = delete;

    bool active() const { return m_active; }

private:
    bool setImmutable(bool on) const;
    bool isWritable() const;

    QString m_path;
    bool m_active = false;
    bool m_immutable = false;
    unsigned m_mode = 0;
};
