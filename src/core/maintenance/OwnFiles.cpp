/*
 * Refuses save paths that name one of the data folder's own files. refusal lists those files, each
 * with the name the user is shown, and tests the chosen path against each one with sameFile.
 * sameFile compares the files' identities first and then their resolved paths, ignoring case.
 */
#include "core/maintenance/OwnFiles.h"

#include "core/startup/InstanceLock.h"
#include "core/store/FileLedgerStore.h"
#include "core/store/SystemFile.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace {

QString resolved(const QString& path)
{
    const QFileInfo info(path);
    // Only an existing file has a canonical path.
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    // For a file that does not exist yet, its folder is resolved and the name is added; when the
    // folder is missing too, the cleaned absolute path is used, so "a/../b/new.csv" becomes
    // ".../b/new.csv".
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? QDir::cleanPath(info.absolutePath()) : folder) + u'/' +
           info.fileName();
}

} // namespace

namespace OwnFiles {

bool sameFile(const QString& a, const QString& b)
{
    // By identity first (on Windows the volume's serial number and the file's index), which
    // finds a hard link and a name that reaches the file by another way.
    const std::optional<FileIdentity> first = SystemFile::identityOf(a);
    // first must hold a value, so that two paths without identities, such as two missing files,
    // are never taken as the same file.
    if (first && first == SystemFile::identityOf(b))
        return true;
    return resolved(a).compare(resolved(b), Qt::CaseInsensitive) == 0;
}

std::optional<QString> refusal(const QString& chosen, const DataFolder& folder,
                               const QString& target)
{
    const struct {
        QString path;
        QString what;
    } ownFiles[]{
        {folder.dataFile(), u"データファイル"_s},
        {folder.backupFile(), u"バックアップファイル"_s},
        {folder.officeFile(), u"事務所データのファイル"_s},
        {folder.changesFile(), u"変更履歴"_s},
        {FileLedgerStore(folder).journalPath(), u"書き込みの記録"_s},
        {folder.path() + u'/' + InstanceLock::fileName(), u"使用中の印のファイル"_s},
    };
    // The first own file that matches, in list order, gives the message.
    for (const auto& own : ownFiles) {
        if (sameFile(chosen, own.path))
            return u"「%1」はミルトナの%2（%3）です。%4には別の名前を指定して下さい。"_s.arg(
                QDir::toNativeSeparators(chosen), own.what, QFileInfo(own.path).fileName(), target);
    }
    return std::nullopt;
}

} // namespace OwnFiles
