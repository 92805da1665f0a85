// history: the change history (訂正削除履歴) of a data folder, every entry or those of one record
// of the data file, as JSON with the records before and after, or as CSV.
#include "cli/FolderChanges.h"
#include "cli/ToolCommands.h"
#include "cli/ToolConsole.h"
#include "cli/ToolOutput.h"
#include "core/history/ChangeEntry.h"
#include "core/history/ChangeFile.h"
#include "core/history/RecordHistory.h"
#include "core/maintenance/LedgerJson.h"
#include "core/search/TextFolding.h"
#include "core/store/LedgerFile.h"
#include "core/store/LedgerRecord.h"
#include "core/store/SystemFile.h"

#include <QDateTime>
#include <QTimeZone>

#include <cstdlib>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

// The command's name, used by optionFailure to head each option message.
const QString Command = u"history"_s;
const QString RecordOption = u"--record"_s;
const QString FormatOption = u"--format"_s;

QString optionFailure(const QString& option, const QString& why)
{
    return u"「%1」のオプション「%2」: %3"_s.arg(Command, option, why);
}

// The local time the entry was made at, with its offset as it was then: an inspection reads the
// office's clock, wherever the history is printed. "2025-04-01T09:30:05+09:00".
QString timeText(const ChangeEntry& entry)
{
    // Adding the offset to the UTC milliseconds and formatting in UTC prints the office's wall
    // clock. For example, offsetSeconds 32400 adds nine hours, gives minutes 540, and appends
    // "+09:00". A negative offset takes '-' and its absolute value.
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(
        entry.utcMilliseconds + qint64(entry.offsetSeconds) * 1000, QTimeZone::utc());
    const int minutes = std::abs(entry.offsetSeconds) / 60;
    return local.toString(u"yyyy-MM-ddTHH:mm:ss"_s) + (entry.offsetSeconds < 0 ? u'-' : u'+') +
           u"%1:%2"_s.arg(minutes / 60, 2, 10, QChar(u'0')).arg(minutes % 60, 2, 10, QChar(u'0'));
}

// The captions of the fields that differ between the entry's before and after records, in the
// order changedFields gives them.
QStringList changedCaptions(const ChangeEntry& entry)
{
    QStringList captions;
    for (const int field : RecordHistory::changedFields(entry.before, entry.after))
        captions << RecordHistory::fieldCaption(field);
    return captions;
}

bool isRenewal(const ChangeEntry& entry)
{
    return entry.kind == ChangeEntry::Kind::Renewal;
}

// A record's object as records prints it, moved in to stand as a member's value.
QString recordValue(const QByteArray& bytes)
{
    // An entry side with no bytes stands as JSON null.
    if (bytes.isEmpty())
        return u"null"_s;
    // Trimming drops the object's outer whitespace. Each inner line is then indented two more
    // spaces so that the object nests under its member.
    QString object = LedgerJson::record(LedgerRecord::fromBytes(bytes)).trimmed();
    object.replace(u'\n', u"\n  "_s);
    return object;
}

QString jsonEntry(const ChangeEntry& entry)
{
    QStringList changed;
    for (const QString& caption : changedCaptions(entry))
        changed << LedgerJson::string(caption);
    // A renewal has JSON null for Timeliness, while every other kind has its name. Late is true
    // only for Timeliness::Late.
    const QString timeliness =
        isRenewal(entry) ? u"null"_s
                         : LedgerJson::string(ChangeEntry::timelinessName(entry.timeliness));
    // A list instead of a map keeps the members in this fixed order in every entry.
    const QList<std::pair<QString, QString>> members{
        {u"Sequence"_s, QString::number(entry.sequence)},
        {u"Time"_s, LedgerJson::string(timeText(entry))},
        {u"User"_s, LedgerJson::string(entry.user)},
        {u"Computer"_s, LedgerJson::string(entry.computer)},
        {u"Kind"_s, LedgerJson::string(ChangeEntry::kindName(entry.kind))},
        {u"File"_s, LedgerJson::string(ChangeEntry::fileName(entry.file))},
        {u"Record"_s, QString::number(entry.record)},
        {u"Timeliness"_s, timeliness},
        {u"Late"_s, entry.timeliness == ChangeEntry::Timeliness::Late ? u"true"_s : u"false"_s},
        {u"ChangedFields"_s, u'[' + changed.join(u", "_s) + u']'},
        {u"YearFile"_s, isRenewal(entry) ? LedgerJson::string(entry.note) : u"null"_s},
        {u"Before"_s, recordValue(entry.before)},
        {u"After"_s, recordValue(entry.after)},
    };
    QStringList lines;
    for (const auto& [key, value] : members)
        lines << u"    "_s + LedgerJson::string(key) + u": "_s + value;
    // Each entry is indented two spaces inside the array and its members four. Members are joined
    // by ",\n" so that the last one has no comma.
    return u"  {\n"_s + lines.join(u",\n"_s) + u"\n  }"_s;
}

// Every field is quoted, and inner quotes are doubled: a"b becomes "a""b".
QString csvField(QString text)
{
    text.replace(u'"', u"\"\""_s);
    return u'"' + text + u'"';
}

QString csvLine(const QStringList& fields)
{
    QStringList quoted;
    for (const QString& field : fields)
        quoted << csvField(field);
    // Lines end in CR LF, like the export's CSV.
    return quoted.join(u',') + u"\r\n"_s;
}

QString csvEntry(const ChangeEntry& entry)
{
    // Ten columns in the order of the header row in printHistory. The year file's note is filled
    // only for a renewal.
    return csvLine({QString::number(entry.sequence), timeText(entry), entry.user, entry.computer,
                    ChangeEntry::kindName(entry.kind), ChangeEntry::fileName(entry.file),
                    QString::number(entry.record), ChangeEntry::timelinessName(entry.timeliness),
                    changedCaptions(entry).join(u"、"_s),
                    isRenewal(entry) ? entry.note : QString()});
}

// The folder named on the command line, or why it is none.
Result<DataFolder> folderFrom(const QString& path)
{
    // A missing path and a path that is not a folder get different messages, so that a mistyped
    // name is told apart from a file given in place of a folder.
    const FileKind kind = SystemFile::kindOf(path);
    if (kind.type == FileKind::Type::Missing)
        return Result<DataFolder>::failure(
            u"データフォルダー「%1」がありません。"_s.arg(shownPath(path)));
    if (kind.type != FileKind::Type::Folder)
        return Result<DataFolder>::failure(
            u"「%1」はフォルダーではありません。データフォルダーを指定してください。"_s.arg(
                shownPath(path)));
    const DataFolder folder(path);
    // A folder that exists but holds none of the four files is refused, instead of being shown as
    // a folder without history.
    if (!FolderChanges::looksLikeDataFolder(folder))
        return Result<DataFolder>::failure(
            u"「%1」はデータフォルダーではありません（%2、%3、%4、%5のどれもありません）。"_s.arg(
                shownPath(path), u"Vandrel01.dat"_s, u"Vandrel_Bup.dat"_s, u"OfficeReg.csv"_s,
                ChangeFile::fileName()));
    return Result<DataFolder>::success(folder);
}

int printHistory(ToolConsole& console, const ToolArguments& arguments)
{
    std::optional<qint32> record;
    if (arguments.has(RecordOption)) {
        const QString value = arguments.value(RecordOption);
        bool ok = false;
        // NFKC lets full-width digits count. toLongLong reads the number whole before the range
        // check of 1 to MaxRecords.
        const qint64 number = TextFolding::nfkc(value).trimmed().toLongLong(&ok);
        if (!ok || number < 1 || number > LedgerFile::MaxRecords)
            return console.fail(optionFailure(
                RecordOption, u"「%1」はレコード番号ではありません。データファイルのレコード"
                              u"番号を1から%2までの数で指定してください。"_s.arg(value)
                                  .arg(LedgerFile::MaxRecords)));
        record = qint32(number);
    }
    // Both options are checked before the folder is touched, so a bad option fails without reading
    // any file.
    bool csv = false;
    if (arguments.has(FormatOption)) {
        const QString format = arguments.value(FormatOption);
        csv = format == u"csv"_s;
        if (!csv && format != u"json"_s)
            return console.fail(optionFailure(
                FormatOption,
                u"「%1」は使えません。json か csv を指定してください。"_s.arg(format)));
    }

    const Result<DataFolder> folder = folderFrom(arguments.path(0));
    if (!folder.ok())
        return console.fail(folder.reason());
    // Fails only when the history file cannot be read. Damage found while reading comes back as
    // problems beside the readable entries.
    const Result<FolderChanges::Read> read = FolderChanges::read(folder.value());
    if (!read.ok())
        return console.fail(read.reason());
    const QList<ChangeEntry>& all = read.value().entries;
    // With --record, only the entries about that record of the data file are kept. The full list
    // is still used below to tell whether there is any history at all.
    const QList<ChangeEntry> entries = record ? RecordHistory::ofDataRecord(all, *record) : all;

    QByteArray buffer;
    buffer.reserve(ToolConsole::OutputBlock + ToolConsole::OutputBlock / 4);
    // The header row and each entry are written as UTF-8, as the help says.
    if (csv)
        buffer.append(
            csvLine({u"通し番号"_s, u"日時"_s, u"ユーザー"_s, u"コンピューター"_s, u"種類"_s,
                     u"ファイル"_s, u"レコード"_s, u"期限"_s, u"変更した項目"_s, u"年度ファイル"_s})
                .toUtf8());
    else
        buffer.append(entries.isEmpty() ? "[]\n" : "[\n");
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (csv) {
            buffer.append(csvEntry(entries[i]).toUtf8());
        } else {
            if (i > 0)
                buffer.append(",\n");
            buffer.append(jsonEntry(entries[i]).toUtf8());
        }
        // The buffer is flushed each time it reaches one output block, so memory stays near one
        // block plus one entry however long the history is.
        if (buffer.size() >= ToolConsole::OutputBlock) {
            if (Status written = console.out().write(buffer); !written.ok())
                return console.fail(written.reason());
            buffer.clear();
        }
    }
    if (!csv && !entries.isEmpty())
        buffer.append("\n]\n");
    if (Status written = console.out().write(buffer); !written.ok())
        return console.fail(written.reason());

    // Problems go to the error output after the listing, so the readable entries are shown even
    // when the history is damaged.
    for (const QString& problem : read.value().problems)
        console.note(problem);
    // The note about no history yet is given only when there are no entries and no file at all. An
    // empty list from an existing file gets no such note.
    if (all.isEmpty() && !SystemFile::linkKindOf(FolderChanges::pathIn(folder.value())).exists())
        console.note(u"データフォルダー「%1」には変更履歴（%2）がまだありません。最初の登録・修正・"
                     u"削除から記録されます。"_s.arg(shownPath(folder.value().path()),
                                                     ChangeFile::fileName()));
    else if (record && entries.isEmpty())
        console.note(u"データファイルのレコード%1の変更履歴はありません。"_s.arg(*record));
    // Any problem, including a disagreement with the data file, gives exit code 1 even though
    // entries were printed.
    return read.value().problems.isEmpty() ? ToolConsole::Success : ToolConsole::AnomaliesFound;
}

} // namespace

namespace ToolCommands {

ToolCommand history()
{
    // One path, the data folder. The --record option takes the record number and --format takes
    // json or csv.
    return {
        {Command,
         u"データフォルダー [--record レコード番号] [--format json|csv]"_s,
         1,
         {{RecordOption, u"データファイルのレコード番号"_s}, {FormatOption, u"json か csv"_s}}},
        u"  history データフォルダー [--record レコード番号] [--format json|csv]\n"
        u"                          変更履歴（訂正削除履歴、Vandrel_Changes.dat）を表示します:\n"
        u"                          通し番号、日時、ユーザー、コンピューター、種類、ファイル\n"
        u"                          とレコード番号、期限内・遅延、変更した項目。JSONでは\n"
        u"                          変更前と変更後のレコードの項目も表示します。--record で\n"
        u"                          今のデータファイルのそのレコードの履歴だけを表示します。\n"
        u"                          CSVはUTF-8です。変更履歴が壊れているときは読めるものを\n"
        u"                          表示し、異常をエラー出力に書いて終了コード1で終わります。\n"_s,
        &printHistory};
}

} // namespace ToolCommands
