#include "cli/LedgerTool.h"

#include "cli/ServerCommands.h"
#include "cli/ToolOutput.h"
#include "core/ledger/ListTexts.h"
#include "core/maintenance/CsvExport.h"
#include "core/maintenance/ListRowBytes.h"
#include "core/office/OfficeFile.h"
#include "core/print/LedgerPrintLayout.h"
#include "core/startup/InstanceLock.h"
#include "core/store/Cp932Table.h"
#include "core/store/DataFolder.h"
#include "core/store/LedgerFile.h"
#include "core/store/LedgerJournal.h"
#include "core/store/LedgerReader.h"
#include "core/store/LedgerRecord.h"
#include "core/store/LedgerStore.h"
#include "core/store/SystemFile.h"
#include "core/store/Undecodable.h"
#include "core/store/WholeFile.h"
#include "print/LedgerPdf.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <QGuiApplication>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString WithDeletedOption = u"--with-deleted"_s;
const QString OfficeOption = u"--office"_s;
const QString ByClientOption = u"--by-client"_s;
const QString HeiseiOption = u"--heisei"_s;
const QString OwnCommissionOption = u"--own-commission"_s;
const QString PdfCommand = u"pdf"_s;
const QString YesOption = u"--yes"_s;
const QString HistoryOption = u"--history"_s;
const QString StandardOutputName = u"-"_s;

QString shownPath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// A failure is reported on one line, even when the system's own wording breaks it.
QString oneLine(QString text)
{
    text.replace(u"\r\n"_s, u" "_s);
    text.replace(u'\n', u' ');
    text.replace(u'\r', u' ');
    return text;
}

// JSON is written by hand because QJsonObject sorts its keys, and the records must keep the
// order of the fields in the file.
QString jsonString(const QString& text)
{
    QString json;
    json.reserve(text.size() + 2);
    json += u'"';
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"':
            json += u"\\\""_s;
            break;
        case u'\\':
            json += u"\\\\"_s;
            break;
        case u'\n':
            json += u"\\n"_s;
            break;
        case u'\r':
            json += u"\\r"_s;
            break;
        case u'\t':
            json += u"\\t"_s;
            break;
        default:
            if (c.unicode() < 0x20)
                json +=
                    u"\\u"_s + QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0');
            else
                json += c;
        }
    }
    json += u'"';
    return json;
}

template <std::size_t N> QString jsonNumbers(const std::array<qint16, N>& values)
{
    QStringList numbers;
    for (const qint16 value : values)
        numbers << QString::number(value);
    return u'[' + numbers.join(u", "_s) + u']';
}

QString jsonRecord(const LedgerRecord& r)
{
    const std::vector<std::pair<QString, QString>> members{
        {u"TurnNum"_s, QString::number(r.TurnNum)},
        {u"Deleted"_s, QString::number(r.Deleted)},
        {u"Devision"_s, jsonNumbers(r.Devision)},
        {u"EntrustAddr"_s, jsonString(r.EntrustAddr)},
        {u"EntrustName"_s, jsonString(r.EntrustName)},
        {u"IsCorporation"_s, QString::number(r.IsCorporation)},
        {u"IsIndividual"_s, QString::number(r.IsIndividual)},
        {u"WorkYear"_s, QString::number(r.WorkYear)},
        {u"WorkMonth"_s, QString::number(r.WorkMonth)},
        {u"WorkYearUnit"_s, jsonString(r.WorkYearUnit)},
        {u"WorkContents"_s, jsonString(r.WorkContents)},
        {u"WorkDisposal"_s, jsonString(r.WorkDisposal)},
        {u"DoneYear"_s, QString::number(r.DoneYear)},
        {u"DoneMonth"_s, QString::number(r.DoneMonth)},
        {u"DoneDay"_s, QString::number(r.DoneDay)},
        {u"AppendLetter"_s, QString::number(r.AppendLetter)},
        {u"NonAppendLetter"_s, QString::number(r.NonAppendLetter)},
        {u"ProxyYear"_s, QString::number(r.ProxyYear)},
        {u"ProxyMonth"_s, QString::number(r.ProxyMonth)},
        {u"ProxyDay"_s, QString::number(r.ProxyDay)},
        {u"Charge"_s, jsonNumbers(r.Charge)},
        {u"ChargeName"_s, jsonString(r.ChargeName)},
        {u"Remarks"_s, jsonString(r.Remarks)},
    };
    QStringList lines;
    for (const auto& [key, value] : members)
        lines << u"    "_s + jsonString(key) + u": "_s + value;
    return u"  {\n"_s + lines.join(u",\n"_s) + u"\n  }"_s;
}

QString jsonStrings(const QStringList& texts)
{
    QStringList items;
    for (const QString& text : texts)
        items << jsonString(text);
    return u'[' + items.join(u", "_s) + u']';
}

// The name a field goes by in JSON: Devision(0) is item 0 of Devision.
std::string_view arrayName(const LedgerField& field)
{
    return field.name.substr(0, field.name.find('('));
}

// A whole record as jsonRecord() writes it, straight from its bytes; false, with out as it was,
// when a text field holds a character that must go through the converter.
bool appendJsonRecord(Cp932Table& table, QByteArrayView record, QByteArray& out)
{
    if (record.size() != LedgerRecord::Size)
        return false;
    const qsizetype start = out.size();
    out.resize(start + qsizetype(Cp932Table::JsonRoom) * LedgerRecord::Size + 1024);
    char* w = writeBytes("  {\n", out.data() + start);
    // The fields in file order; those numbered in brackets, Devision(0) .. (2) and Charge(0)
    // and (1), make one array under their common name.
    for (std::size_t i = 0; i < LedgerFields.size(); ++i) {
        const LedgerField& field = LedgerFields[i];
        const std::string_view key = arrayName(field);
        const bool inArray = key.size() != field.name.size();
        const bool opensArray = inArray && (i == 0 || arrayName(LedgerFields[i - 1]) != key);
        const bool closesArray =
            inArray && (i + 1 == LedgerFields.size() || arrayName(LedgerFields[i + 1]) != key);
        if (!inArray || opensArray) {
            if (i > 0)
                w = writeBytes(",\n", w);
            w = writeBytes("    \"", w);
            w = writeBytes(QByteArrayView(key.data(), qsizetype(key.size())), w);
            w = writeBytes(inArray ? "\": [" : "\": ", w);
        } else {
            w = writeBytes(", ", w);
        }
        const char* at = record.data() + field.offset;
        if (field.kind == LedgerField::Kind::Text) {
            *w++ = '"';
            w = table.writeJson(QByteArrayView(at, field.size), w);
            if (w == nullptr) {
                out.resize(start);
                return false;
            }
            *w++ = '"';
        } else if (field.kind == LedgerField::Kind::Number32) {
            w = writeDecimal(qFromLittleEndian<qint32>(at), w);
        } else {
            w = writeDecimal(qFromLittleEndian<qint16>(at), w);
        }
        if (closesArray)
            *w++ = ']';
    }
    w = writeBytes("\n  }", w);
    out.resize(w - out.data());
    return true;
}

// A ledger's answer is handed on in blocks of about this size: few writes, little memory.
constexpr qsizetype OutputBlock = qsizetype(1) << 18;

// The line that tells of a file whose last record is cut off.
QString cutOffLine(qint64 length)
{
    return u"ファイルの長さ%1バイトは%2の倍数ではありません。レコード%3は%4バイトで途切れて"
           u"います。"_s.arg(length)
               .arg(LedgerRecord::Size)
               .arg(length / LedgerRecord::Size + 1)
               .arg(length % LedgerRecord::Size);
}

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
    const QString journal = LedgerStore(folder).journalPath();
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
    constexpr int DeletedAt = 4;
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

} // namespace

LedgerTool::LedgerTool(ToolOutput& out, QTextStream& err, QTextStream& in)
    : m_out(out), m_err(err), m_in(in)
{}

QString LedgerTool::usage()
{
    return u"使い方: miltona-ledger コマンド ファイル [引数]\n"
           u"\n"
           u"業務処理簿のファイル（データファイル、バックアップファイル、年度ファイル）を\n"
           u"画面を開かずに表示・検査・変換します。repair のほかは、読むファイルを作成したり\n"
           u"変更したりすることはありません。通常のファイルのみを読みます。\n"
           u"\n"
           u"コマンド:\n"
           u"  count ファイル          登録件数を表示します。\n"
           u"  records ファイル        すべてのレコードの項目をJSONで表示します。\n"
           u"  rows ファイル           一覧の各行の15列の文字列をJSONで表示します。\n"
           u"  export ファイル 出力ファイル [--with-deleted]\n"
           u"                          一覧を出力ファイルにCSVで書き出します（シフトJIS、CR "
           u"LF）。\n"
           u"                          出力ファイルに - を指定すると標準出力に書き出します。\n"
           u"                          --with-deleted を付けると見出し行、削除列、削除した\n"
           u"                          レコードも書き出します。シフトJISとして読めない\n"
           u"                          バイトは〓として書き出し、その場所を警告します。\n"
           u"  pdf ファイル 出力ファイル [--office 事務所データ] [--by-client]\n"
           u"      [--with-deleted] [--heisei] [--own-commission]\n"
           u"                          業務処理簿を標準様式でPDFに書き出します（A4横）。\n"
           u"                          --office には OfficeReg.csv（または年度ファイルの\n"
           u"                          横に保存された事務所データの写し）を指定します。\n"
           u"                          指定しないと作成期間と作成者は手書き用の空欄に\n"
           u"                          なります。--by-client で委嘱者別（委嘱者の名前と\n"
           u"                          住所ごと、登録順）に並べ、--with-deleted で削除\n"
           u"                          したレコードも含め（取り消し線付き）、--heisei で\n"
           u"                          日付を令和に換算せず平成のまま書きます。\n"
           u"                          --own-commission で「所属税理士が自ら委嘱を受けた\n"
           u"                          税理士業務」の欄に印を付けます。\n"
           u"  check ファイル [--history]\n"
           u"                          ファイルの異常を1件1行で表示します。全期間の履歴\n"
           u"                          （Vandrel_Bup.dat、または --history を付けたとき）は\n"
           u"                          整理番号が振り直された所から次の期間として検査します。\n"
           u"  repair ファイル [--yes] "
           u"途中で切れた最後のレコードのバイトを「ファイル.fragment-番号」\n"
           u"                          に移し、ファイルをレコードの長さの倍数に戻します。\n"
           u"                          確認に y と答えたとき（--yes では確認なしに）行います。\n"_s +
           ServerCommands::usage() +
           u"  -h, --help              この説明を表示します。\n"
           u"\n"
           u"終了コード: 0 正常終了、1 checkで異常あり・repairを取りやめ、\n"
           u"2 引数またはファイルの誤り、出力を書き込めなかったとき。\n"_s;
}

int LedgerTool::run(const QStringList& arguments)
{
    if (arguments.isEmpty())
        return fail(u"コマンドがありません。使い方は「miltona-ledger --help」で表示します。"_s);

    const QString& command = arguments.first();
    const QStringList rest = arguments.mid(1);
    if (command == u"--help"_s || command == u"-h"_s) {
        if (!rest.isEmpty())
            return fail(u"「%1」には引数を指定できません。"_s.arg(command));
        return print(usage());
    }

    const auto wrongArguments = [this, &command](const QString& expected) {
        return fail(u"「%1」の引数が正しくありません。使い方: miltona-ledger %1 %2"_s.arg(
            command, expected));
    };

    // The paths of a command that takes one option; an unknown option is refused by name.
    QStringList paths;
    bool optionGiven = false;
    const auto takeArguments = [&](const QString& option) -> bool {
        for (const QString& argument : rest) {
            if (argument == option && !optionGiven) {
                optionGiven = true;
            } else if (argument.startsWith(u"--"_s)) {
                fail(u"「%1」のオプション「%2」は使えません。"_s.arg(command, argument));
                return false;
            } else {
                paths << argument;
            }
        }
        return true;
    };

    if (command == u"server"_s)
        return ServerCommands::run(rest, m_out, m_err);
    if (command == u"export"_s) {
        if (!takeArguments(WithDeletedOption))
            return Failure;
        if (paths.size() != 2)
            return wrongArguments(u"ファイル 出力ファイル [--with-deleted]"_s);
        return exportCsv(paths.at(0), paths.at(1), optionGiven);
    }
    if (command == u"check"_s) {
        if (!takeArguments(HistoryOption))
            return Failure;
        if (paths.size() != 1)
            return wrongArguments(u"ファイル [--history]"_s);
        return check(paths.first(), optionGiven);
    }
    if (command == u"repair"_s) {
        if (!takeArguments(YesOption))
            return Failure;
        if (paths.size() != 1)
            return wrongArguments(u"ファイル [--yes]"_s);
        return repair(paths.first(), optionGiven);
    }

    if (command == PdfCommand)
        return pdf(rest);

    using Command = int (LedgerTool::*)(const QString&);
    const std::vector<std::pair<QString, Command>> singleFileCommands{
        {u"count"_s, &LedgerTool::count},
        {u"records"_s, &LedgerTool::records},
        {u"rows"_s, &LedgerTool::rows},
    };
    for (const auto& [name, handler] : singleFileCommands) {
        if (command != name)
            continue;
        if (rest.size() != 1 || rest.first().startsWith(u"--"_s))
            return wrongArguments(u"ファイル"_s);
        return (this->*handler)(rest.first());
    }
    return fail(
        u"コマンド「%1」はありません。使い方は「miltona-ledger --help」で表示します。"_s.arg(
            command));
}

int LedgerTool::fail(const QString& message)
{
    m_err << oneLine(message) << u'\n';
    m_err.flush();
    return Failure;
}

int LedgerTool::print(const QString& text)
{
    if (Status written = m_out.write(text.toUtf8()); !written.ok())
        return fail(written.reason());
    return Success;
}

Result<QByteArray> LedgerTool::readLedger(const QString& path) const
{
    return LedgerFile(path).readAll();
}

int LedgerTool::count(const QString& path)
{
    const Result<QByteArray> bytes = readLedger(path);
    if (!bytes.ok())
        return fail(bytes.reason());
    return print(QString::number(LedgerFile::countFromLength(bytes.value().size())) + u'\n');
}

Status LedgerTool::streamRecords(LedgerReader& reader, ToolOutput& target, QByteArray& buffer,
                                 const std::function<Status(QByteArrayView, qint32)>& perRecord)
{
    qint32 n = 0;
    for (;;) {
        const Result<QByteArray> block = reader.next();
        if (!block.ok())
            return block.status();
        const QByteArrayView bytes = block.value();
        if (bytes.isEmpty())
            return Status::success();
        for (qsizetype at = 0; at < bytes.size(); at += LedgerRecord::Size) {
            const QByteArrayView record =
                bytes.sliced(at, std::min<qsizetype>(LedgerRecord::Size, bytes.size() - at));
            if (Status done = perRecord(record, ++n); !done.ok())
                return done;
            if (buffer.size() >= OutputBlock) {
                if (Status written = target.write(buffer); !written.ok())
                    return written;
                buffer.clear();
            }
        }
    }
}

int LedgerTool::jsonArray(const QString& path,
                          const std::function<void(QByteArrayView, QByteArray&)>& item)
{
    LedgerReader reader(path);
    if (Status opened = reader.open(); !opened.ok())
        return fail(opened.reason());
    // One item to a line, indented; no items make an empty array on one line.
    QByteArray buffer;
    buffer.reserve(OutputBlock + OutputBlock / 4);
    buffer.append(reader.count() == 0 ? "[]\n" : "[\n");
    Status streamed =
        streamRecords(reader, m_out, buffer, [&item, &buffer](QByteArrayView record, qint32 n) {
            if (n > 1)
                buffer.append(",\n");
            item(record, buffer);
            return Status::success();
        });
    if (streamed.ok() && reader.count() > 0)
        buffer.append("\n]\n");
    if (streamed.ok())
        streamed = m_out.write(buffer);
    if (!streamed.ok())
        return fail(streamed.reason());
    return Success;
}

int LedgerTool::records(const QString& path)
{
    Cp932Table table;
    return jsonArray(path, [&table](QByteArrayView record, QByteArray& out) {
        if (!appendJsonRecord(table, record, out))
            out.append(jsonRecord(LedgerRecord::fromBytes(record)).toUtf8());
    });
}

int LedgerTool::rows(const QString& path)
{
    ListRowBytes row(ListRowBytes::Format::Json);
    return jsonArray(path, [&row](QByteArrayView record, QByteArray& out) {
        out.append("  ");
        if (!row.append(record, out))
            out.append(jsonStrings(ListTexts::rowTexts(LedgerRecord::fromBytes(record))).toUtf8());
    });
}

int LedgerTool::exportCsv(const QString& path, const QString& outPath, bool withDeleted)
{
    const bool toStandardOutput = outPath == StandardOutputName;
    // A named pipe or a device in the target's place is refused, never replaced by a file.
    if (!toStandardOutput) {
        if (const auto refused = refuseUnwritableName(outPath))
            return *refused;
        if (Status target = WholeFile::checkTarget(outPath); !target.ok())
            return fail(target.reason());
    }
    LedgerReader reader(path);
    if (Status opened = reader.open(); !opened.ok())
        return fail(opened.reason());

    // The export replaces its target whole, so writing over the ledger would lose it.
    if (!toStandardOutput) {
        if (const auto refused = refuseOverwritingInput(path, outPath))
            return *refused;
    }

    std::unique_ptr<FileOutput> file;
    if (!toStandardOutput) {
        file = std::make_unique<FileOutput>(outPath);
        if (Status opened = file->open(); !opened.ok())
            return fail(opened.reason());
    }
    ToolOutput& target = file ? static_cast<ToolOutput&>(*file) : m_out;

    // The list as the window fills it: the header row, then row n for record n. A file is
    // replaced only once every line is written; until then the old one stays.
    CsvExport::Lines lines(withDeleted ? CsvExport::Variant::WithDeleted
                                       : CsvExport::Variant::LiveOnly);
    QList<Undecodable::Place> places;
    const Result<QByteArray> header = lines.header();
    if (!header.ok())
        return fail(header.reason());
    QByteArray buffer = header.value();
    buffer.reserve(OutputBlock + OutputBlock / 4);
    Status written = streamRecords(reader, target, buffer,
                                   [&lines, &buffer, &places](QByteArrayView record, qint32 n) {
                                       return lines.append(record, n, buffer, places);
                                   });
    if (written.ok())
        written = target.write(buffer);
    if (written.ok())
        written = target.finish();
    if (!written.ok())
        return fail(written.reason());

    // The file's bytes are left as they are; the user learns where the export shows 〓, and
    // of a last record cut off, as check tells it.
    if (!places.isEmpty())
        m_err << Undecodable::exportWarning(places) << u'\n';
    if (!LedgerFile::isWholeLength(reader.size()))
        m_err << cutOffLine(reader.size()) << u'\n';
    m_err.flush();
    return Success;
}

bool LedgerTool::drawsPages(int argc, const char* const argv[])
{
    return argc > 1 && std::strcmp(argv[1], "pdf") == 0;
}

std::optional<int> LedgerTool::refuseOverwritingInput(const QString& path, const QString& outPath)
{
    // The output replaces its target whole, so writing over the ledger would lose it, by
    // whatever name it is given.
    const std::optional<FileIdentity> output = SystemFile::identityOf(outPath);
    if (output && output == SystemFile::identityOf(path))
        return fail(u"出力ファイル「%1」は読み込むファイルと同じです。別のファイルを指定して"
                    u"ください。"_s.arg(shownPath(outPath)));
    return std::nullopt;
}

std::optional<int> LedgerTool::refuseUnwritableName(const QString& outPath)
{
    // Output files are replaced through Qt, which would write another name than the one given.
    if (SystemFile::hasUndecodedBytes(outPath))
        return fail(u"出力ファイルの名前「%1」にはUTF-8として読めないバイトがあるため、書き込め"
                    u"ません。別の名前を指定してください。"_s.arg(shownPath(outPath)));
    return std::nullopt;
}

int LedgerTool::pdf(const QStringList& arguments)
{
    QStringList paths;
    QString officePath;
    LedgerPrint::Options options;
    QStringList seen;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (!argument.startsWith(u"--"_s)) {
            paths << argument;
            continue;
        }
        if (seen.contains(argument))
            return fail(u"「pdf」のオプション「%1」が二度指定されています。"_s.arg(argument));
        seen << argument;
        if (argument == OfficeOption) {
            if (i + 1 >= arguments.size() || arguments[i + 1].startsWith(u"--"_s))
                return fail(u"「--office」の後に事務所データのファイルを指定してください。"_s);
            officePath = arguments[++i];
        } else if (argument == ByClientOption) {
            options.order = LedgerPrint::Order::ByClient;
        } else if (argument == WithDeletedOption) {
            options.withDeleted = true;
        } else if (argument == HeiseiOption) {
            options.era = Era::Style::KeepHeisei;
        } else if (argument == OwnCommissionOption) {
            options.ownCommission = true;
        } else {
            return fail(u"「pdf」のオプション「%1」は使えません。"_s.arg(argument));
        }
    }
    if (paths.size() != 2)
        return fail(u"「pdf」の引数が正しくありません。使い方: miltona-ledger pdf ファイル "
                    u"出力ファイル [--office 事務所データ] [--by-client] [--with-deleted] "
                    u"[--heisei] [--own-commission]"_s);
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return fail(u"PDFを作成するための文字の描画を準備できません。"_s);

    const QString& path = paths.at(0);
    const QString& outPath = paths.at(1);
    const Result<QByteArray> bytes = readLedger(path);
    if (!bytes.ok())
        return fail(bytes.reason());
    std::optional<OfficeRecord> office;
    if (!officePath.isEmpty()) {
        const Result<OfficeRecord> read = OfficeFile::load(officePath);
        if (!read.ok())
            return fail(read.reason());
        office = read.value();
    }
    if (const auto refused = refuseOverwritingInput(path, outPath))
        return *refused;
    if (const auto refused = refuseUnwritableName(outPath))
        return *refused;
    // A named pipe or a device in the target's place is refused, never replaced by a file.
    if (Status target = WholeFile::checkTarget(outPath); !target.ok())
        return fail(target.reason());
    if (!officePath.isEmpty()) {
        if (const auto refused = refuseOverwritingInput(officePath, outPath))
            return *refused;
    }

    // The records are made from the file's bytes page by page as the pages are drawn.
    const LedgerPrint::Book book(LedgerPrint::Records::ofFile(bytes.value()), office, options);
    const Status written = LedgerPdf::write(outPath, book);
    if (!written.ok())
        return fail(written.reason());
    return Success;
}

int LedgerTool::check(const QString& path, bool history)
{
    // The history of all periods holds each closed period's records, then the current one's;
    // every period numbers its records afresh.
    // A data folder's history goes by its identity too: a link of another name to it counts.
    const std::optional<DataFolder> folder = dataFolderOf(path);
    const bool periods =
        history ||
        QFileInfo(path).fileName().compare(u"Vandrel_Bup.dat"_s, Qt::CaseInsensitive) == 0 ||
        (folder && SystemFile::identityOf(path) == SystemFile::identityOf(folder->backupFile()));
    const Result<QByteArray> read = readLedger(path);
    if (!read.ok())
        return fail(read.reason());
    const QByteArray& bytes = read.value();
    const qsizetype length = bytes.size();
    int anomalies = 0;
    QString lines;
    const auto report = [&lines, &anomalies](const QString& line) {
        lines += line + u'\n';
        ++anomalies;
    };

    if (folder) {
        for (const QString& line : folderAnomalies(*folder))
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

        // Collected by field offset, so that a record's anomalies read in the order of its
        // fields. A field of a record cut short is examined when it begins within the file,
        // with the value the store reads for it.
        std::vector<std::pair<int, QString>> found;
        const QString at = u"レコード%1: "_s.arg(n);

        const qint64 expected = firstTurnNum + n - periodStart;
        // A number that falls back to where its period began, or below, begins the next period.
        if (n == 1 || (periods && record.TurnNum != expected && record.TurnNum <= firstTurnNum)) {
            firstTurnNum = record.TurnNum;
            periodStart = n;
        } else if (record.TurnNum != expected) {
            found.emplace_back(
                0, at + u"整理番号は%1のはずですが%2です。"_s.arg(expected).arg(record.TurnNum));
        }
        // Check boxes and the deletion flag hold 1 / 0, option buttons -1 / 0. A flag is read
        // the way the store reads it (zero where the record is cut short).
        const QByteArray whole = QByteArrayView(bytes).sliced(offset, available).toByteArray() +
                                 QByteArray(LedgerRecord::Size - available, '\0');
        for (const LedgerField& field : LedgerFields) {
            const bool checkBox = field.kind == LedgerField::Kind::CheckBox ||
                                  field.kind == LedgerField::Kind::DeletionFlag;
            if ((!checkBox && field.kind != LedgerField::Kind::Option) || field.offset >= available)
                continue;
            const qint16 value = qFromLittleEndian<qint16>(whole.constData() + field.offset);
            const bool valid = checkBox ? (value == 0 || value == 1) : (value == -1 || value == 0);
            if (!valid)
                found.emplace_back(field.offset,
                                   at + u"%1の値%2は%3でも%4でもありません。"_s
                                            .arg(QLatin1StringView(field.name.data(),
                                                                   qsizetype(field.name.size())))
                                            .arg(value)
                                            .arg(checkBox ? 0 : -1)
                                            .arg(checkBox ? 1 : 0));
        }
        if (n == 1 && record.Deleted == 1)
            found.emplace_back(4, at + u"一番目のレコードが削除されています。"_s);
        for (const Undecodable::Place& place : Undecodable::inRecord(recordBytes, qint32(n)))
            found.emplace_back(
                fieldOffset(place.field),
                at + u"%1にコードページ932（シフトJIS）として読めないバイトが"
                     u"あります（ファイルの先頭から%2バイトの位置）。"_s.arg(place.field)
                         .arg(place.offset));
        std::stable_sort(found.begin(), found.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [fieldOffset, line] : found)
            report(line);
    }

    if (anomalies == 0)
        lines = u"異常はありません。\n"_s;
    if (const int printed = print(lines); printed != Success)
        return printed;
    return anomalies == 0 ? Success : AnomaliesFound;
}

int LedgerTool::repair(const QString& path, bool confirmed)
{
    const LedgerFile file(path);
    const Result<qint64> length = file.length(LedgerFile::WhenMissing::Fail);
    if (!length.ok())
        return fail(length.reason());
    if (LedgerFile::isWholeLength(length.value()))
        return print(u"ファイル「%1」の長さ%2バイトはレコードの長さ%3バイトの倍数です。修復の必要は"
                     u"ありません。\n"_s.arg(shownPath(path))
                         .arg(length.value())
                         .arg(LedgerRecord::Size));

    // A file of a data folder, by whatever name it is given: the program may be using it, or
    // a write it left unfinished may be what cut the record; the program settles that itself
    // when it starts.
    std::unique_ptr<InstanceLock> lock;
    if (const std::optional<DataFolder> folder = dataFolderOf(path)) {
        if (SystemFile::linkKindOf(LedgerStore(*folder).journalPath()).exists())
            return fail(u"フォルダー「%1」に前回中断した書き込みの記録があります。先に Miltona を"
                        u"起動して修復して下さい。"_s.arg(shownPath(folder->path())));
        lock = std::make_unique<InstanceLock>(*folder);
        if (!lock->tryLock())
            return fail(lock->refusal());
    }

    const LedgerStore::Fragment fragment{path, length.value()};
    if (!confirmed) {
        if (const int asked = print(LedgerStore::fragmentQuestion(fragment) + u" [y/N] "_s);
            asked != Success)
            return asked;
        const QString answer = m_in.readLine().trimmed();
        if (answer != u"y"_s && answer != u"Y"_s && answer != u"yes"_s) {
            m_err << u"修復を取りやめました。ファイルは変更していません。\n"_s;
            m_err.flush();
            return AnomaliesFound;
        }
    }
    const Result<QString> moved = LedgerStore::moveFragmentAside(fragment);
    if (!moved.ok())
        return fail(moved.reason());
    return print(moved.value() + u'\n');
}
