// check and repair: what is wrong with a ledger file and the data folder it belongs to, and the
// one repair the tool makes, a last record cut short set aside.
#include "cli/FolderChanges.h"
#include "cli/ToolCommands.h"
#include "cli/ToolConsole.h"
#include "core/startup/InstanceLock.h"
#include "core/store/DataFolder.h"
#include "core/store/FileLedgerStore.h"
#include "core/store/LedgerFile.h"
#include "core/store/LedgerJournal.h"
#include "core/store/LedgerRecord.h"
#include "core/store/SystemFile.h"
#include "core/store/Undecodable.h"

#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString HistoryOption = u"--history"_s;
const QString YesOption = u"--yes"_s;

// The data folder whose data file or history file the path leads to, by the file itself: a
// link or another name for it counts. The folders looked at are the one the path resolves
// into, the one it names and the one the program uses.
std::optional<DataFolder> dataFolderOf(const QString& path)
{
    const std::optional<FileIdentity> identity = SystemFile::identityOf(path);
    if (!identity)
        return std::nullopt;
    QStringList folders;
    const QString canonical = SystemFile::canonicalPath(path);
    if (!canonical.isEmpty())
        folders << canonical.left(canonical.lastIndexOf(u'/'));
    folders << QFileInfo(path).absolutePath();
    if (const Result<DataFolder> configured = DataFolder::resolve({}); configured.ok())
        folders << configured.value().path();
    for (const QString& candidate : std::as_const(folders)) {
        const DataFolder folder(candidate);
        if (SystemFile::identityOf(folder.dataFile()) == identity ||
            SystemFile::identityOf(folder.backupFile()) == identity)
            return folder;
    }
    return std::nullopt;
}

// What check reports of the data folder beside the file: a write left unfinished, and a data
// file and history file that do not agree (the history ends with the data file's records, the
// deletion flags aside).
QStringList folderAnomalies(const DataFolder& folder)
{
    QStringList found;
    const QString journal = FileLedgerStore(folder).journalPath();
    if (SystemFile::linkKindOf(journal).exists())
        found << u"データフォルダー「%1」に前回中断した書き込みの記録「%2」があります。Miltona を"
                 u"起動すると、書き込みを完了するか取り消します。"_s.arg(shownPath(folder.path()),
                                                                         LedgerJournal::fileName());
    const FileKind dataKind = SystemFile::kindOf(folder.dataFile());
    if (!dataKind.isRegular())
        return found; // after a year-end renewal there is none, and nothing to agree with
    const qint64 dataRecords = dataKind.size / LedgerRecord::Size;
    if (SystemFile::kindOf(folder.backupFile()).type == FileKind::Type::Missing) {
        if (dataRecords > 0)
            found << u"全期間の履歴ファイル「%1」がありません。データファイルの%2件のレコードの"
                     u"履歴が残っていません。"_s.arg(shownPath(folder.backupFile()))
                         .arg(dataRecords);
        return found;
    }
    const Result<QByteArray> data = LedgerFile(folder.dataFile()).readAll();
    const Result<QByteArray> backup = LedgerFile(folder.backupFile()).readAll();
    if (!data.ok() || !backup.ok()) {
        found << (data.ok() ? backup.reason() : data.reason());
        return found;
    }
    const qint64 d = data.value().size() / LedgerRecord::Size;
    const qint64 b = backup.value().size() / LedgerRecord::Size;
    if (b < d) {
        found << u"全期間の履歴ファイルのレコード（%1件）がデータファイルのレコード（%2件）より"
                 u"少なく、二つのファイルが一致していません。"_s.arg(b)
                     .arg(d);
        return found;
    }
    constexpr int DeletedAt = ledgerField("Deleted").offset;
    const auto withoutFlag = [](QByteArrayView record) {
        return record.first(DeletedAt).toByteArray() + QByteArray(2, '\0') +
               record.sliced(DeletedAt + 2).toByteArray();
    };
    qint64 first = 0;
    qint64 differing = 0;
    for (qint64 n = 1; n <= d; ++n) {
        const QByteArrayView mine =
            QByteArrayView(data.value()).sliced((n - 1) * LedgerRecord::Size, LedgerRecord::Size);
        const QByteArrayView kept =
            QByteArrayView(backup.value())
                .sliced((b - d + n - 1) * LedgerRecord::Size, LedgerRecord::Size);
        if (withoutFlag(mine) != withoutFlag(kept)) {
            if (first == 0)
                first = n;
            ++differing;
        }
    }
    if (differing > 0)
        found << u"データファイルのレコード%1と全期間の履歴ファイルのレコード%2が一致しません"
                 u"（一致しないレコードは%3件です）。"_s.arg(first)
                     .arg(b - d + first)
                     .arg(differing);
    return found;
}

// What check reports of a data folder's change history: an entry taken out, altered, moved or
// cut short, and a record of the data file that is not what the history's last entry about it
// left. A history that cannot be read is reported too: it cannot be vouched for.
QStringList changeAnomalies(const DataFolder& folder)
{
    const Result<FolderChanges::Read> read = FolderChanges::read(folder);
    if (!read.ok())
        return {read.reason()};
    return read.value().problems;
}

// The lines check prints: the anomalies one to a line, or that there are none.
int reportAnomalies(ToolConsole& console, const QStringList& anomalies)
{
    const QString lines =
        anomalies.isEmpty() ? u"異常はありません。\n"_s : anomalies.join(u'\n') + u'\n';
    if (const int printed = console.print(lines); printed != ToolConsole::Success)
        return printed;
    return anomalies.isEmpty() ? ToolConsole::Success : ToolConsole::AnomaliesFound;
}

// Where a field starts, from the record's field table, so that a record cut short is examined
// only as far as it goes.
int fieldOffset(const QString& name)
{
    for (const LedgerField& field : LedgerFields) {
        if (QLatin1StringView(field.name.data(), qsizetype(field.name.size())) == name)
            return field.offset;
    }
    return 0;
}

// The anomalies of one record, n of the file, whose bytes may be cut short, in the order of
// its fields. expected is the reference number it should carry, or nothing where it begins a
// period.
std::vector<std::pair<int, QString>> recordAnomalies(QByteArrayView recordBytes, qint64 n,
                                                     const LedgerRecord& record,
                                                     std::optional<qint64> expected)
{
    // Collected by field offset, so that a record's anomalies read in the order of its
    // fields. A field of a record cut short is examined when it begins within the file,
    // with the value the store reads for it.
    std::vector<std::pair<int, QString>> found;
    const QString at = u"レコード%1: "_s.arg(n);
    if (expected)
        found.emplace_back(
            0, at + u"整理番号は%1のはずですが%2です。"_s.arg(*expected).arg(record.TurnNum));
    // Check boxes and the deletion flag hold 1 / 0, option buttons -1 / 0. A flag is read
    // the way the store reads it (zero where the record is cut short).
    const qsizetype available = recordBytes.size();
    const QByteArray whole =
        recordBytes.toByteArray() + QByteArray(LedgerRecord::Size - available, '\0');
    for (const LedgerField& field : LedgerFields) {
        const bool checkBox = field.kind == LedgerField::Kind::CheckBox ||
                              field.kind == LedgerField::Kind::DeletionFlag;
        if ((!checkBox && field.kind != LedgerField::Kind::Option) || field.offset >= available)
            continue;
        const qint16 value = qFromLittleEndian<qint16>(whole.constData() + field.offset);
        const bool valid = checkBox ? (value == 0 || value == 1) : (value == -1 || value == 0);
        if (!valid)
            found.emplace_back(
                field.offset,
                at + u"%1の値%2は%3でも%4でもありません。"_s
                         .arg(QLatin1StringView(field.name.data(), qsizetype(field.name.size())))
                         .arg(value)
                         .arg(checkBox ? 0 : -1)
                         .arg(checkBox ? 1 : 0));
    }
    if (n == 1 && record.Deleted == 1)
        found.emplace_back(ledgerField("Deleted").offset,
                           at + u"一番目のレコードが削除されています。"_s);
    for (const Undecodable::Place& place : Undecodable::inRecord(recordBytes, qint32(n)))
        found.emplace_back(fieldOffset(place.field),
                           at + u"%1にコードページ932（シフトJIS）として読めないバイトが"
                                u"あります（ファイルの先頭から%2バイトの位置）。"_s.arg(place.field)
                                    .arg(place.offset));
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return found;
}

int checkFile(ToolConsole& console, const ToolArguments& arguments)
{
    QString path = arguments.path(0);
    // A data folder is checked through its data file, or, between a year-end renewal and the
    // first registration, as a folder alone; a folder that holds none of a data folder's files
    // is refused as any folder is.
    if (SystemFile::kindOf(path).type == FileKind::Type::Folder) {
        const DataFolder given(path);
        if (FolderChanges::looksLikeDataFolder(given)) {
            if (arguments.has(HistoryOption))
                return console.fail(
                    u"「check」のオプション「%1」はファイルを検査するときだけ使えます。"
                    u"データフォルダー「%2」には使えません。"_s.arg(HistoryOption,
                                                                    shownPath(path)));
            if (!SystemFile::linkKindOf(given.dataFile()).exists())
                return reportAnomalies(console, folderAnomalies(given) + changeAnomalies(given));
            path = given.dataFile();
        }
    }
    // The history of all periods holds each closed period's records, then the current one's;
    // every period numbers its records afresh. A data folder's history goes by its identity
    // too: a link of another name to it counts.
    const std::optional<DataFolder> folder = dataFolderOf(path);
    const bool periods =
        arguments.has(HistoryOption) ||
        QFileInfo(path).fileName().compare(u"Vandrel_Bup.dat"_s, Qt::CaseInsensitive) == 0 ||
        (folder && SystemFile::identityOf(path) == SystemFile::identityOf(folder->backupFile()));
    const Result<QByteArray> read = LedgerFile(path).readAll();
    if (!read.ok())
        return console.fail(read.reason());
    const QByteArray& bytes = read.value();
    const qsizetype length = bytes.size();
    int anomalies = 0;
    QString lines;
    const auto report = [&lines, &anomalies](const QString& line) {
        lines += line + u'\n';
        ++anomalies;
    };

    if (folder) {
        for (const QString& line : folderAnomalies(*folder) + changeAnomalies(*folder))
            report(line);
    }
    const qsizetype whole = length / LedgerRecord::Size;
    const qsizetype rest = length % LedgerRecord::Size;
    if (rest != 0)
        report(cutOffLine(length));
    const qint32 counted = LedgerFile::countFromLength(length);
    if (counted > LedgerFile::MaxRecords)
        report(u"レコードが%1件あり、扱える%2件を超えています。"_s.arg(counted).arg(
            LedgerFile::MaxRecords));

    qint64 firstTurnNum = 0;
    qint64 periodStart = 1; // the record that begins the period being checked
    const qsizetype total = whole + (rest != 0 ? 1 : 0);
    for (qsizetype i = 0; i < total; ++i) {
        const qint64 n = i + 1;
        const qsizetype offset = i * LedgerRecord::Size;
        const qsizetype available = std::min<qsizetype>(LedgerRecord::Size, length - offset);
        const QByteArrayView recordBytes = QByteArrayView(bytes).sliced(offset, available);
        const LedgerRecord record = LedgerRecord::fromBytes(recordBytes);

        const qint64 expected = firstTurnNum + n - periodStart;
        std::optional<qint64> misnumbered;
        // A number that falls back to where its period began, or below, begins the next period.
        if (n == 1 || (periods && record.TurnNum != expected && record.TurnNum <= firstTurnNum)) {
            firstTurnNum = record.TurnNum;
            periodStart = n;
        } else if (record.TurnNum != expected) {
            misnumbered = expected;
        }
        for (const auto& [fieldOffset, line] : recordAnomalies(recordBytes, n, record, misnumbered))
            report(line);
    }

    if (anomalies == 0)
        lines = u"異常はありません。\n"_s;
    if (const int printed = console.print(lines); printed != ToolConsole::Success)
        return printed;
    return anomalies == 0 ? ToolConsole::Success : ToolConsole::AnomaliesFound;
}

int repairFile(ToolConsole& console, const ToolArguments& arguments)
{
    const QString& path = arguments.path(0);
    const LedgerFile file(path);
    const Result<qint64> length = file.length(LedgerFile::WhenMissing::Fail);
    if (!length.ok())
        return console.fail(length.reason());
    if (LedgerFile::isWholeLength(length.value()))
        return console.print(u"ファイル「%1」の長さ%2バイトはレコードの長さ%3バイトの倍数です。"
                             u"修復の必要はありません。\n"_s.arg(shownPath(path))
                                 .arg(length.value())
                                 .arg(LedgerRecord::Size));

    // A file of a data folder, by whatever name it is given: the program may be using it, or
    // a write it left unfinished may be what cut the record; the program settles that itself
    // when it starts.
    std::unique_ptr<InstanceLock> lock;
    if (const std::optional<DataFolder> folder = dataFolderOf(path)) {
        if (SystemFile::linkKindOf(FileLedgerStore(*folder).journalPath()).exists())
            return console.fail(
                u"フォルダー「%1」に前回中断した書き込みの記録があります。先に "
                u"Miltona を起動して修復して下さい。"_s.arg(shownPath(folder->path())));
        lock = std::make_unique<InstanceLock>(*folder);
        if (!lock->tryLock())
            return console.fail(lock->refusal());
    }

    const FileLedgerStore::Fragment fragment{path, length.value()};
    if (!arguments.has(YesOption)) {
        if (const int asked =
                console.print(FileLedgerStore::fragmentQuestion(fragment) + u" [y/N] "_s);
            asked != ToolConsole::Success)
            return asked;
        const QString answer = console.answer();
        if (answer != u"y"_s && answer != u"Y"_s && answer != u"yes"_s) {
            console.note(u"修復を取りやめました。ファイルは変更していません。"_s);
            return ToolConsole::AnomaliesFound;
        }
    }
    const Result<QString> moved = FileLedgerStore::moveFragmentAside(fragment);
    if (!moved.ok())
        return console.fail(moved.reason());
    return console.print(moved.value() + u'\n');
}

} // namespace

namespace ToolCommands {

ToolCommand check()
{
    return {{u"check"_s, u"ファイル [--history]"_s, 1, {{HistoryOption, {}}}},
            u"  check ファイル [--history]\n"
            u"                          ファイルの異常を1件1行で表示します。全期間の履歴\n"
            u"                          （Vandrel_Bup.dat、または --history を付けたとき）は\n"
            u"                          整理番号が振り直された所から次の期間として検査します。\n"
            u"                          データフォルダーのファイルでは、変更履歴\n"
            u"                          （Vandrel_Changes.dat）のつながりと、データファイルが\n"
            u"                          変更履歴の最後の記録と合っていることも検査します。\n"
            u"                          ファイルの代わりにデータフォルダーを指定すると、その\n"
            u"                          データファイルと変更履歴を検査します。\n"_s,
            &checkFile};
}

ToolCommand repair()
{
    return {
        {u"repair"_s, u"ファイル [--yes]"_s, 1, {{YesOption, {}}}},
        u"  repair ファイル [--yes] "
        u"途中で切れた最後のレコードのバイトを「ファイル.fragment-番号」\n"
        u"                          に移し、ファイルをレコードの長さの倍数に戻します。\n"
        u"                          確認に y と答えたとき（--yes では確認なしに）行います。\n"_s,
        &repairFile};
}

} // namespace ToolCommands
