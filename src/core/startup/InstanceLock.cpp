#include "core/startup/InstanceLock.h"

#include "core/os/SystemLock.h"
#include "core/store/DataFolder.h"
#include "core/store/SystemFile.h"

#include <QDir>
#include <QThread>

#include <cerrno>

using namespace Qt::Literals::StringLiterals;

InstanceLock::InstanceLock(const DataFolder& folder)
    : m_folder(folder.path()), m_path(QDir(folder.path()).filePath(fileName()))
{}

InstanceLock::~InstanceLock()
{
    SystemLock::release(SystemFile::systemPath(m_path), m_held);
}

std::optional<InstanceLock::Holder> InstanceLock::holder() const
{
    constexpr qint64 MostBytes = 4096;
    const Result<QByteArray> bytes =
        SystemFile::readWhole(m_path, MostBytes, SystemFile::Links::DoNotFollow);
    if (!bytes.ok())
        return std::nullopt;
    QList<QByteArray> lines = bytes.value().split('\n');
    if (lines.size() < 2) // not even the process number's line is whole
        return std::nullopt;
    for (QByteArray& line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    bool number = false;
    Holder found;
    found.pid = lines[0].toLongLong(&number);
    if (!number || found.pid <= 0)
        return std::nullopt;
    found.program = QString::fromUtf8(lines.value(1));
    found.host = QString::fromUtf8(lines.value(2));
    return found;
}

bool InstanceLock::take()
{
    const QByteArray contents = QByteArray::number(SystemLock::processId()) + '\n' +
                                QByteArray::fromStdString(SystemLock::ownName()) + '\n' +
                                QByteArray::fromStdString(SystemLock::hostName()) + '\n';
    const SystemLock::Taken taken =
        SystemLock::take(SystemFile::systemPath(m_path), contents.toStdString());
    m_held = taken.handle;
    m_error = taken.error;
    return m_held.valid();
}

bool InstanceLock::isStale(const Holder& holder)
{
    // A process number says something only on the computer that wrote it. This process's own
    // number is one a copy had before a restart (a power cut), which this one got again.
    const bool here = holder.host.isEmpty() || holder.host.toStdString() == SystemLock::hostName();
    return here && (holder.pid == SystemLock::processId() ||
                    !SystemLock::isRunning(holder.pid, holder.program.toStdString()));
}

bool InstanceLock::takeOverUnreadable()
{
    // A copy that is starting writes its lock within moments of creating it: a lock that still
    // names nothing after a while was cut short by a kill and names no one.
    constexpr int Looks = 10;
    for (int look = 0; look < Looks; ++look) {
        if (holder())
            return false;
        if (SystemFile::linkKindOf(m_path).type != FileKind::Type::Regular)
            return false;
        QThread::msleep(50);
    }
    // The holder of a live lock keeps it held for itself too, so this removes only a dead one.
    return SystemLock::removeUnheld(SystemFile::systemPath(m_path)) && take();
}

bool InstanceLock::tryLock()
{
    if (isLocked())
        return true;
    m_readOnly = false;
    m_otherHost.clear();
    if (take()) {
        m_refusal.clear();
        return true;
    }
    const QString folder = QDir::toNativeSeparators(m_folder);
    if (m_error == EEXIST) {
        const std::optional<Holder> found = holder();
        // Left by a copy that has ended: removed, unless a running copy holds it after all.
        if (found && isStale(*found) && SystemLock::removeUnheld(SystemFile::systemPath(m_path)) &&
            take()) {
            m_refusal.clear();
            return true;
        }
        if (!found && takeOverUnreadable()) {
            m_refusal.clear();
            return true;
        }
        const std::optional<Holder> now = found ? found : holder();
        if (now && !now->host.isEmpty() && now->host.toStdString() != SystemLock::hostName())
            m_otherHost = now->host;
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
    SystemLock::removeUnheld(SystemFile::systemPath(m_path));
    tryLock();
}
