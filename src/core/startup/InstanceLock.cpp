#include "core/startup/InstanceLock.h"

#include "core/store/DataFolder.h"
#include "core/store/SystemFile.h"

#include <QDir>
#include <QSysInfo>
#include <QThread>

using namespace Qt::Literals::StringLiterals;

InstanceLock::InstanceLock(const DataFolder& folder)
    : m_folder(folder.path()), m_path(QDir(folder.path()).filePath(fileName())), m_lock(m_path)
{
    // Age says nothing about whether the holder still runs; only a dead holder makes it stale.
    m_lock.setStaleLockTime(0);
}

bool InstanceLock::takeOverUnreadable()
{
    // A copy that is starting writes its lock within moments of creating it: a lock that still
    // names nothing after a while was cut short by a kill and names no one.
    constexpr int Looks = 10;
    for (int look = 0; look < Looks; ++look) {
        qint64 pid = 0;
        QString host;
        QString application;
        if (m_lock.getLockInfo(&pid, &host, &application) && pid > 0)
            return false;
        if (SystemFile::linkKindOf(m_path).type != FileKind::Type::Regular)
            return false;
        QThread::msleep(50);
    }
    // The holder of a live lock keeps it locked for itself too, so this removes only a dead one.
    return m_lock.removeStaleLockFile() && m_lock.tryLock(0);
}

bool InstanceLock::tryLock()
{
    if (m_lock.isLocked())
        return true;
    m_readOnly = false;
    if (m_lock.tryLock(0)) {
        m_refusal.clear();
        return true;
    }
    const QString folder = QDir::toNativeSeparators(m_folder);
    m_otherHost.clear();
    qint64 pid = 0;
    QString host;
    QString application;
    const bool named = m_lock.getLockInfo(&pid, &host, &application) && pid > 0;
    if (m_lock.error() == QLockFile::LockFailedError && !named && takeOverUnreadable()) {
        m_refusal.clear();
        return true;
    }
    if (m_lock.error() == QLockFile::LockFailedError && named && !host.isEmpty() &&
        host != QSysInfo::machineHostName())
        m_otherHost = host;
    if (m_lock.error() == QLockFile::LockFailedError) {
        m_refusal = u"Miltona は既にこのデータフォルダーで起動しています。\n"
                    "同じデータフォルダーで二つ同時に使うと、登録したレコードが失われます。\n"
                    "起動中の Miltona の画面をお使い下さい。\n\n"
                    "データフォルダー: %1"_s.arg(folder);
        return false;
    }
    const Status writable = SystemFile::requireWritableFolder(m_folder);
    m_readOnly = !writable.ok();
    m_refusal = u"データフォルダーを使用中にできませんでした。\n"
                "フォルダーに書き込めるか確かめて下さい。\n%2\n\n"
                "データフォルダー: %1"_s.arg(folder, writable.ok() ? QString() : writable.reason());
    return false;
}

QString InstanceLock::readOnlyNotice() const
{
    return u"データフォルダーに書き込めないため、業務処理簿と事務所データを見ることだけができます。"
           "\n登録・修正・削除・年度更新・事務所データの保存はできません。\n\n"
           "データフォルダー: %1"_s.arg(QDir::toNativeSeparators(m_folder));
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
