/*
 * Finds the change history file of a data folder, tells whether a folder holds any of a data
 * folder's files, and reads the history. The read keeps ChangeFile::checkFile's entries and turns
 * each problem into a line naming the shown path. It then compares the entries about the data file
 * with that file's bytes and adds each disagreement as a problem. A data file that cannot be read
 * adds its reason as a problem instead of failing the read.
 */
#include "cli/FolderChanges.h"

#include "cli/ToolConsole.h"
#include "core/history/ChangeFile.h"
#include "core/history/RecordHistory.h"
#include "core/store/LedgerFile.h"
#include "core/store/SystemFile.h"

using namespace Qt::Literals::StringLiterals;

namespace FolderChanges {

QString pathIn(const DataFolder& folder)
{
    return folder.path() + u'/' + ChangeFile::fileName();
}

bool looksLikeDataFolder(const DataFolder& folder)
{
    for (const QString& file :
         {folder.dataFile(), folder.backupFile(), folder.officeFile(), pathIn(folder)}) {
        // Any one of the four files existing is enough. Only a folder where all four are absent is
        // judged not to be a data folder.
        if (SystemFile::linkKindOf(file).exists())
            return true;
    }
    return false;
}

Result<Read> read(const DataFolder& folder)
{
    const QString path = pathIn(folder);
    const Result<ChangeFile::Checked> checked = ChangeFile::checkFile(path);
    if (!checked.ok())
        return Result<Read>::failure(checked.reason());
    Read read;
    read.entries = checked.value().entries;
    for (const ChangeFile::Problem& problem : checked.value().problems)
        read.problems << u"変更履歴「%1」: %2"_s.arg(shownPath(path), problem.message);

    // Only the data file is held against the history: the history file keeps no deletion
    // mark and can be set aside when full, so its records need not be what the entries left.
    const QList<ChangeEntry> ofData = RecordHistory::ofData(read.entries);
    // With no entries about the data file there is nothing to compare, and the data file is not
    // opened.
    if (ofData.isEmpty())
        return Result<Read>::success(std::move(read));
    // A missing data file leaves the bytes empty, and the entries are compared against that empty
    // content.
    QByteArray dataBytes;
    if (SystemFile::linkKindOf(folder.dataFile()).exists()) {
        const Result<QByteArray> data = LedgerFile(folder.dataFile()).readAll();
        if (!data.ok()) {
            // The entries read so far are still returned, with the read failure as one more
            // problem.
            read.problems << data.reason();
            return Result<Read>::success(std::move(read));
        }
        dataBytes = data.value();
    }
    for (const RecordHistory::Disagreement& disagreement :
         RecordHistory::compareWithFile(ofData, dataBytes, u"データファイル"_s))
        read.problems << disagreement.message;
    return Result<Read>::success(std::move(read));
}

} // namespace FolderChanges
