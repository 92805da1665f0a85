#include "startup/InstanceLock.h"

#include "store/DataFolder.h"

#include <QDir>

using namespace Qt::Literals::StringLiterals;

// Guards a data folder with a lock file inside it, so a second instance on the same folder is
// refused with a message saying why.
InstanceLock::InstanceLock(const DataFolder& folder)
    : m_folder(folder.path()), m_lock(QDir(folder.path()).filePath(fileName()))
{
    // Age says nothing about whether the holder still runs; only a dead holder makes it stale.
    m_lock.setStaleLockTime(0);
}

bool InstanceLock::tryLock()
{
    // A lock already held by this object counts as success on repeat calls.
    if (m_lock.isLocked())
        return true;
    if (m_lock.tryLock(0)) {
        m_refusal.clear();
        return true;
    }
    const QString folder = QDir::toNativeSeparators(m_folder);
    // LockFailedError means another process holds the lock; any other error gets the write-access
    // message.
    if (m_lock.error() == QLockFile::LockFailedError) {
        m_refusal = u"Miltona は既にこのデータフォルダーで起動しています。\n"
                    "同じデータフォルダーで二つ同時に使うと、登録したレコードが失われます。\n"
                    "起動中の Miltona の画面をお使い下さい。\n\n"
                    "データフォルダー: %1"_s.arg(folder);
    } else {
        m_refusal = u"データフォルダーを使用中にできませんでした。\n"
                    "フォルダーに書き込めるか確かめて下さい。\n\n"
                    "データフォルダー: %1"_s.arg(folder);
    }
    return false;
}
