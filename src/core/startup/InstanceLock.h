#pragma once

#include "core/os/SystemCalls.h"

#include <QString>

#include <optional>

class DataFolder;

// Keeps a second copy of the program away from a data folder that one copy is using: two
// copies appending to the same ledger files would give records the same number and lose one
// of them. The lock is a file in the data folder. A lock that names no running copy of the
// program on this computer does not block: one left by a copy that has ended (a crash, a power
// cut), and one that names nothing at all (empty or unreadable, as a kill while it was being
// written leaves it). Only a lock written on another computer is asked about.
//
// The file names its holder's process, program and computer, one to a line, as Qt's QLockFile
// writes them, so that the locks of earlier versions are understood. SystemLock makes it only
// where none is and holds it, so that no other copy removes it while this one runs.
class InstanceLock final {
public:
    explicit InstanceLock(const DataFolder& folder);
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock(); // the lock file goes with the lock

    static QString fileName() { return QStringLiteral("miltona.lock"); }

    // True when this copy now holds the folder. False when another running copy holds it or
    // the lock file cannot be made; refusal() then says which, in words for the user.
    bool tryLock();
    bool isLocked() const { return m_held.valid(); }
    const QString& refusal() const { return m_refusal; }

    // Whether the lock could not be made because the folder cannot be written to (no
    // permission, a read-only disk): then no other copy can write there either, and the
    // folder can still be looked at. readOnlyNotice() says so to the user.
    bool isFolderReadOnly() const { return m_readOnly; }
    QString readOnlyNotice() const;

    // Whether the refused lock was written on another computer. Whether that copy still runs
    // cannot be seen from here (the folder may have been copied over after a crash, or be a
    // network folder), so the user is asked; question() says what to ask.
    bool isHeldByAnotherComputer() const { return !m_otherHost.isEmpty(); }
    QString question() const;
    // Removes the other computer's lock and takes the folder, once the user has confirmed that
    // Miltona no longer runs there.
    void takeOver();

private:
    // What a lock file says of its holder; nothing when it names no process.
    struct Holder {
        qint64 pid = 0;
        QString program;
        QString host;
    };
    std::optional<Holder> holder() const;
    bool take();
    // Whether the holder is a copy that is no longer running on this computer. The lock is
    // removed only when no running process holds it after all (SystemLock::removeUnheld).
    static bool isStale(const Holder& holder);
    // Takes over a lock file that names no process: one a copy was killed while writing.
    bool takeOverUnreadable();

    QString m_folder;
    QString m_path;
    SystemCalls::Handle m_held;
    int m_error = 0; // why the lock file could not be made; EEXIST: another copy's is there
    QString m_refusal;
    QString m_otherHost;
    bool m_readOnly = false;
};
