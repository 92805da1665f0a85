#include "core/startup/InstanceLock.h"

#include "core/store/DataFolder.h"

#include <QDir>
#include <QSysInfo>

using namespace Qt::Literals::StringLiterals;

InstanceLock::InstanceLock(const DataFolder& folder)
    : m_folder(folder.path()), m_lock(QDir(folder.path()).filePath(fileName()))
{
    // Age says nothing about whether the holder still runs; only a dead holder makes it stale.
    m_lock.setStaleLockTime(0);
}

bool InstanceLock::tryLock()
{
    if (m_lock.isLocked())
        return true;
    if (m_lock.tryLock(0)) {
        m_refusal.clear();
        return true;
    }
    const QString folder = QDir::toNativeSeparators(m_folder);
    m_otherHost.clear();
    qint64 pid = 0;
    QString host;
    QString application;
    if (m_lock.error() == QLockFile::LockFailedError &&
        m_lock.getLockInfo(&pid, &host, &application) && !host.isEmpty() &&
        host != QSysInfo::machineHostName())
        m_otherHost = host;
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

QString InstanceLock::question() const
{
    return u"このデータフォルダーは、別のコンピューター「%1」の Miltona が使用中になっています。\n"
           "そのコンピューターで Miltona を終了していることを確かめて下さい。\n"
           "二つ同時に使うと、登録したレコードが失われます。\n\n"
           "そのコンピューターの Miltona が終了していれば「はい」を押して下さい。起動します。\n\n"
           "データフォルダー: %2"_s.arg(m_otherHost, QDir::toNativeSeparators(m_folder));
}

void InstanceLock::takeOver()
{
    if (m_otherHost.isEmpty())
        return;
    // When the file cannot be removed, the next attempt fails and says so in refusal().
    m_lock.removeStaleLockFile();
    tryLock();
}
