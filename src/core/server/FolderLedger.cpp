/*
 * Moves an office's ledger between a data folder and memory as raw bytes. read() checks the folder
 * is not busy, takes or tolerates the instance lock, then reads the data, history and office files
 * and each year file with its office copy. write() validates every name and target before touching
 * any file. It then stages every file in a WholeFile::Writer, keeps .bak copies of the files being
 * replaced, and commits the writers in order. yearNameProblem() guards both directions, because
 * names come from the command line and from the server.
 */
#include "core/server/FolderLedger.h"

#include "core/maintenance/OfficeCopy.h"
#include "core/office/OfficeFile.h"
#include "core/startup/InstanceLock.h"
#include "core/store/DataFolder.h"
#include "core/store/LedgerFile.h"
#include "core/store/LedgerJournal.h"
#include "core/store/LedgerRecord.h"
#include "core/store/SystemFile.h"
#include "core/store/WholeFile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

QString shown(const QString& path)
{
    return SystemFile::shown(path);
}

// A ledger file read whole; a missing one is no records when missingIsEmpty, else refused.
Result<QByteArray> readLedger(const QString& path, bool missingIsEmpty)
{
    // Only a missing file becomes empty here; any other odd kind, such as a folder, still goes to
    // readWhole and fails there.
    const FileKind kind = SystemFile::kindOf(path);
    if (kind.type == FileKind::Type::Missing && missingIsEmpty)
        return Result<QByteArray>::success(QByteArray());
    Result<QByteArray> bytes = SystemFile::readWhole(path, LedgerFile::ReadLimit);
    if (!bytes.ok())
        return bytes;
    // A length that is not a whole number of records means the last record is cut off. For
    // example, 600 bytes with 296-byte records is two records plus 8 stray bytes.
    const qint64 length = bytes.value().size();
    if (!LedgerFile::isWholeLength(length))
        return Result<QByteArray>::failure(
            LedgerFile::notWholeMessage(path, length) +
            u"「miltona-ledger repair」で直してから移してください。"_s);
    if (length / LedgerRecord::Size > LedgerFile::MaxRecords)
        return Result<QByteArray>::failure(
            u"ファイル「%1」のレコードは%2件あり、業務処理簿が持てる%3件を超えています。"_s
                .arg(shown(path))
                .arg(length / LedgerRecord::Size)
                .arg(LedgerFile::MaxRecords));
    return bytes;
}

// Nothing is read from or written into a folder while the program works there, or while a
// write it began waits to be finished when it starts next.
Status refuseBusyFolder(const DataFolder& folder)
{
    // linkKindOf is used, so even a journal that is a dangling link counts as an unfinished write.
    const QString journal = QDir(folder.path()).filePath(LedgerJournal::fileName());
    if (SystemFile::linkKindOf(journal).exists())
        return Status::failure(
            u"フォルダー「%1」に前回中断した書き込みの記録（%2）があります。先に Miltona を"
            u"このフォルダーで起動して、書き込みを完了するか取り消してください。"_s.arg(
                shown(folder.path()), LedgerJournal::fileName()));
    return Status::success();
}

// Compared case-insensitively by callers, so a name like VANDREL01.DAT is caught too.
const QStringList& ownNames()
{
    static const QStringList names{u"Vandrel01.dat"_s, u"Vandrel_Bup.dat"_s, u"OfficeReg.csv"_s};
    return names;
}

} // namespace

namespace FolderFiles {

std::optional<QString> yearNameProblem(const QString& name)
{
    if (name.isEmpty() || name == u"."_s || name == u".."_s)
        return u"年度ファイルの名前「%1」はファイルの名前ではありません。"_s.arg(name);
    // Separators and control characters would let a name reach outside the folder or form an
    // unusable file name.
    for (const QChar c : name) {
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return u"年度ファイルの名前「%1」にはフォルダーの区切りか制御文字が含まれています。"_s
                .arg(name);
    }
    if (SystemFile::hasUndecodedBytes(name))
        return u"年度ファイルの名前「%1」にはUTF-8として読めないバイトがあります。"_s.arg(name);
    // Both the year file's name and the name of its office copy are checked, since write() creates
    // both in the folder.
    for (const QString& candidate : {name, QFileInfo(OfficeCopy::pathFor(name)).fileName()}) {
        // The program's own files in the folder: the ledger's three, the journal, the lock and
        // the records of its temporaries all go by these names.
        if (ownNames().contains(candidate, Qt::CaseInsensitive) ||
            candidate.startsWith(u"miltona."_s, Qt::CaseInsensitive))
            return u"年度ファイルの名前「%1」はデータフォルダーのファイルの名前と重なります。"_s
                .arg(name);
    }
    // Measured on the office copy's encoded name, the name written alongside the year file; names
    // over 255 bytes are refused up front rather than failing midway through a write.
    if (SystemFile::encodedName(OfficeCopy::pathFor(name)).size() > 255)
        return u"年度ファイルの名前「%1」は長すぎます。"_s.arg(name);
    return std::nullopt;
}

Result<FolderLedger> read(const QString& folderPath, const QStringList& yearPaths)
{
    using Read = Result<FolderLedger>;
    const FileKind folderKind = SystemFile::kindOf(folderPath);
    if (folderKind.type != FileKind::Type::Folder)
        return Read::failure(u"データフォルダー「%1」がありません。"_s.arg(shown(folderPath)));
    const DataFolder folder(folderPath);
    if (Status busy = refuseBusyFolder(folder); !busy.ok())
        return Read::failure(busy.reason());
    // A folder that cannot be written to cannot be written by the program either.
    InstanceLock lock(folder);
    // A failed lock is refused unless the folder is read-only; in a read-only folder the lock
    // cannot be taken at all.
    if (!lock.tryLock() && !lock.isFolderReadOnly())
        return Read::failure(lock.refusal());

    FolderLedger ledger;
    // A folder with none of the three files is refused outright, instead of reading as an empty
    // ledger.
    const bool anyThere = SystemFile::kindOf(folder.dataFile()).exists() ||
                          SystemFile::kindOf(folder.backupFile()).exists() ||
                          SystemFile::kindOf(folder.officeFile()).exists();
    if (!anyThere)
        return Read::failure(
            u"フォルダー「%1」には業務処理簿のファイル（Vandrel01.dat、Vandrel_Bup.dat、"
            u"OfficeReg.csv）がありません。"_s.arg(shown(folderPath)));

    // A missing data file reads as no records. Records without a history file are refused just
    // below, because the history is where every record is laid out.
    Result<QByteArray> data = readLedger(folder.dataFile(), true);
    if (!data.ok())
        return Read::failure(data.reason());
    ledger.data = std::move(data.value());
    const bool historyThere = SystemFile::kindOf(folder.backupFile()).exists();
    if (!historyThere && !ledger.data.isEmpty())
        return Read::failure(
            u"データファイルにレコードがあるのに、全期間の履歴ファイル「%1」がありません。"
            u"Miltona でこのフォルダーを開いて履歴ファイルを作り直してから移してください。"_s.arg(
                shown(folder.backupFile())));
    Result<QByteArray> history = readLedger(folder.backupFile(), true);
    if (!history.ok())
        return Read::failure(history.reason());
    ledger.history = std::move(history.value());

    if (SystemFile::kindOf(folder.officeFile()).exists()) {
        Result<QByteArray> office =
            SystemFile::readWhole(folder.officeFile(), OfficeFile::MaxFileSize);
        if (!office.ok())
            return Read::failure(office.reason());
        // Parsed only to prove the file is readable; the ledger keeps the original bytes, not the
        // parsed record.
        if (const Result<OfficeRecord> parsed = OfficeFile::parse(office.value()); !parsed.ok())
            return Read::failure(u"事務所データ「%1」を読めません。%2"_s.arg(
                shown(folder.officeFile()), parsed.reason()));
        ledger.office = std::move(office.value());
    }

    // Identities of the folder's own files come first, so a year path that is one of them under
    // another name or link is caught. A file whose identity cannot be taken is skipped by this
    // check.
    std::vector<FileIdentity> seen;
    for (const QString& own : {folder.dataFile(), folder.backupFile(), folder.officeFile()}) {
        if (const std::optional<FileIdentity> identity = SystemFile::identityOf(own))
            seen.push_back(*identity);
    }
    QStringList names;
    for (const QString& path : yearPaths) {
        const QString name = QFileInfo(path).fileName();
        if (SystemFile::hasUndecodedBytes(path))
            return Read::failure(
                u"年度ファイル「%1」の名前にはUTF-8として読めないバイトが"
                u"あります。名前を変えてから指定してください。"_s.arg(shown(path)));
        if (const std::optional<QString> problem = yearNameProblem(name))
            return Read::failure(*problem);
        if (Status regular = SystemFile::requireRegular(path); !regular.ok())
            return Read::failure(regular.reason());
        const std::optional<FileIdentity> identity = SystemFile::identityOf(path);
        if (identity && std::find(seen.begin(), seen.end(), *identity) != seen.end())
            return Read::failure(
                u"年度ファイル「%1」は二度指定されているか、データフォルダーのファイルです。"_s.arg(
                    shown(path)));
        // Case-insensitive because write() puts every year file into one folder, where two names
        // that differ only in case may clash.
        if (names.contains(name, Qt::CaseInsensitive))
            return Read::failure(u"年度ファイルの名前「%1」が二つあります。書き出すときに同じ"
                                 u"名前になるため、一方の名前を変えてください。"_s.arg(name));
        if (identity)
            seen.push_back(*identity);
        names << name;

        FolderLedger::YearFile year;
        year.name = name;
        // Passing false means a missing year file is refused; an empty one is refused just below
        // as well.
        Result<QByteArray> bytes = readLedger(path, false);
        if (!bytes.ok())
            return Read::failure(bytes.reason());
        if (bytes.value().isEmpty())
            return Read::failure(
                u"年度ファイル「%1」にはレコードがありません。"_s.arg(shown(path)));
        year.bytes = std::move(bytes.value());
        // The office copy is optional: when it is absent, year.officeCopy stays empty and write()
        // creates no copy.
        const QString copyPath = OfficeCopy::pathFor(path);
        if (SystemFile::kindOf(copyPath).exists()) {
            Result<QByteArray> copy = SystemFile::readWhole(copyPath, OfficeFile::MaxFileSize);
            if (!copy.ok())
                return Read::failure(copy.reason());
            year.officeCopy = std::move(copy.value());
        }
        ledger.years << std::move(year);
    }
    return Read::success(std::move(ledger));
}

// Validation (names, folder, busy state, lock, existing targets) all happens before any file is
// staged. Each failure after staging also reports how much of the folder changed.
Result<QStringList> write(const QString& folderPath, const FolderLedger& ledger,
                          const WriteOptions& options)
{
    using Written = Result<QStringList>;
    const DataFolder folder(folderPath);
    // bytes points into ledger, which outlives this call; there records whether a file or link of
    // that name already exists.
    struct Target final {
        QString path;
        const QByteArray* bytes = nullptr;
        bool there = false;
    };
    std::vector<Target> targets;
    targets.push_back({folder.dataFile(), &ledger.data});
    targets.push_back({folder.backupFile(), &ledger.history});
    if (ledger.office)
        targets.push_back({folder.officeFile(), &*ledger.office});
    // Year names are checked against the same rules as in read(), and for case-insensitive
    // duplicates, before anything on disk is touched.
    if (options.years) {
        QStringList names;
        for (const FolderLedger::YearFile& year : ledger.years) {
            // The names come from the server, where anybody with access could have put them.
            if (const std::optional<QString> problem = yearNameProblem(year.name))
                return Written::failure(*problem + u"何も書き出していません。"_s);
            if (names.contains(year.name, Qt::CaseInsensitive))
                return Written::failure(
                    u"サーバーの台帳に同じ名前の年度ファイル「%1」が二つあります。"
                    u"何も書き出していません。"_s.arg(year.name));
            names << year.name;
            const QString path = QDir(folderPath).filePath(year.name);
            targets.push_back({path, &year.bytes});
            if (year.officeCopy)
                targets.push_back({OfficeCopy::pathFor(path), &*year.officeCopy});
        }
    }

    // The folder is made before the busy check and lock, because both need the folder to exist.
    const FileKind folderKind = SystemFile::kindOf(folderPath);
    if (folderKind.type == FileKind::Type::Missing) {
        if (Status made = SystemFile::makeFolder(folderPath); !made.ok())
            return Written::failure(made.reason());
    } else if (folderKind.type != FileKind::Type::Folder) {
        return Written::failure(SystemFile::notAFile(folderPath, folderKind));
    }
    if (Status busy = refuseBusyFolder(folder); !busy.ok())
        return Written::failure(busy.reason());
    // Unlike read(), a write always needs the lock; a read-only folder is refused here.
    InstanceLock lock(folder);
    if (!lock.tryLock())
        return Written::failure(lock.refusal());

    QStringList occupied;
    for (Target& target : targets) {
        // linkKindOf counts a link as present, so replacing a link also goes through checkTarget
        // and the --replace rule.
        target.there = SystemFile::linkKindOf(target.path).exists();
        if (!target.there)
            continue;
        if (Status replaceable = WholeFile::checkTarget(target.path); !replaceable.ok())
            return Written::failure(replaceable.reason());
        occupied << QFileInfo(target.path).fileName();
    }
    // Without replace, every name already present is listed at once, not just the first.
    if (!occupied.isEmpty() && !options.replace)
        return Written::failure(
            u"フォルダー「%1」には既に %2 があります。何も書き出していません。置き換えるときは "
            u"--replace を付けてください（元のファイルは .bak を付けた名前で残します）。"_s.arg(
                shown(folderPath), occupied.join(u"、"_s)));

    // Every file is on disk whole before the first one takes its place.
    std::vector<std::unique_ptr<WholeFile::Writer>> writers;
    // If opening or writing any staged file fails, nothing has been committed yet, so the folder
    // is unchanged.
    for (const Target& target : targets) {
        auto writer = std::make_unique<WholeFile::Writer>(target.path);
        Status written = writer->open();
        if (written.ok())
            written = writer->write(*target.bytes);
        if (!written.ok())
            return Written::failure(written.reason() + u"何も書き出していません。"_s);
        writers.push_back(std::move(writer));
    }
    QStringList lines;
    // Copies are kept only after every file is staged, so a staging failure leaves no .bak files
    // behind.
    for (const Target& target : targets) {
        if (!target.there)
            continue;
        const Result<QString> kept = WholeFile::keepCopy(target.path);
        if (!kept.ok())
            return Written::failure(kept.reason() + u"何も書き出していません。"_s);
        lines << u"元の「%1」を「%2」に残しました。"_s.arg(shown(target.path), shown(kept.value()));
    }
    // writers[i] belongs to targets[i] because both were filled in the same order. If commit i
    // fails, targets 0..i-1 are already in place, and the message names them.
    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (Status committed = writers[i]->commit(); !committed.ok()) {
            QStringList done;
            for (std::size_t j = 0; j < i; ++j)
                done << shown(targets[j].path);
            return Written::failure(
                committed.reason() +
                (done.isEmpty() ? u"何も書き出していません。"_s
                                : u"書き出したのは %1 だけです。"_s.arg(done.join(u"、"_s))));
        }
        lines << u"「%1」を書き出しました（%2バイト）。"_s.arg(shown(targets[i].path))
                     .arg(targets[i].bytes->size());
    }
    return Written::success(lines);
}

} // namespace FolderFiles
