// add: records registered from JSON lines on the standard input, one record a line, each as 登録
// in the window registers it, into a data folder or a server's ledger.
#include "cli/ToolCommands.h"
#include "cli/ToolConsole.h"
#include "core/entry/EntryJson.h"
#include "core/entry/EntryRecord.h"
#include "core/entry/EntryValidation.h"
#include "core/maintenance/Registration.h"
#include "core/office/OfficeFile.h"
#include "core/server/ServerLedgerStore.h"
#include "core/startup/InstanceLock.h"
#include "core/store/DataFolder.h"
#include "core/store/FileLedgerStore.h"

#include <QFileInfo>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString ServerOption = u"--server"_s;

// The ledger the records go into, held for the whole command: a data folder under its lock, or
// a server's ledger on one connection.
struct Target final {
    std::unique_ptr<InstanceLock> lock;
    std::unique_ptr<LedgerStore> store;
    Period period;
};

// The period the entries are checked against, from the office data, as the office window hands
// it to the ledger window.
Result<Period> periodOf(const std::optional<QByteArray>& office)
{
    if (!office)
        return Result<Period>::failure(
            u"事務所データ（OfficeReg.csv）がありません。先に事務所の画面で業務処理簿の期間を"
            u"登録してください。"_s);
    const Result<OfficeRecord> read = OfficeFile::parse(*office);
    if (!read.ok())
        return Result<Period>::failure(read.reason());
    return Result<Period>::success(read.value().period);
}

Result<Target> openServer(const QString& conninfo)
{
    auto store = std::make_unique<ServerLedgerStore>(conninfo);
    if (const Status connected = store->connect(); !connected.ok())
        return Result<Target>::failure(connected.reason());
    const StoreResult<std::optional<QByteArray>> office = store->officeFile();
    if (!office.ok())
        return Result<Target>::failure(office.reason());
    const Result<Period> period = periodOf(office.value());
    if (!period.ok())
        return Result<Target>::failure(period.reason());
    return Result<Target>::success(Target{nullptr, std::move(store), period.value()});
}

Result<Target> openFolder(ToolConsole& console, const QString& path)
{
    if (!QFileInfo(path).isDir())
        return Result<Target>::failure(
            u"データフォルダー「%1」がありません。"_s.arg(shownPath(path)));
    const DataFolder folder(path);
    // Two programs appending to one folder's files would give records the same number.
    auto lock = std::make_unique<InstanceLock>(folder);
    if (!lock->tryLock())
        return Result<Target>::failure(lock->refusal());
    auto store = std::make_unique<FileLedgerStore>(folder);
    const StoreResult<QString> recovered = store->recover();
    if (!recovered.ok())
        return Result<Target>::failure(recovered.reason());
    if (!recovered.value().isEmpty())
        console.note(recovered.value());
    if (!QFileInfo::exists(folder.officeFile()))
        return Result<Target>::failure(periodOf(std::nullopt).reason());
    const Result<OfficeRecord> read = OfficeFile::load(folder.officeFile());
    if (!read.ok())
        return Result<Target>::failure(read.reason());
    return Result<Target>::success(Target{std::move(lock), std::move(store), read.value().period});
}

QString problemText(const EntryProblem& problem)
{
    if (problem.isPlain())
        return problem.message;
    return u"「%1」: %2"_s.arg(EntryJson::fieldName(problem.field), problem.message);
}

// Registers the record of one line as 登録 does: the window's checks, the number it would
// propose when none is given, the question a typed number calls for (which the command cannot
// ask, so the line is refused), then the store. The number registered, or why not.
Result<qint32> registerLine(Target& target, ReadMark& mark, const QString& line)
{
    std::variant<EntryJson::Entry, QString> read = EntryJson::read(line.toUtf8());
    if (const QString* problem = std::get_if<QString>(&read))
        return Result<qint32>::failure(*problem);
    EntryJson::Entry& entry = std::get<EntryJson::Entry>(read);
    if (const std::optional<EntryProblem> problem = ValidateEntry(entry.form, target.period))
        return Result<qint32>::failure(problemText(*problem));

    const LedgerStore& store = *target.store;
    const StoreResult<qint32> count = store.count(LedgerView::current());
    if (!count.ok())
        return Result<qint32>::failure(count.reason());
    // The ledger's first number, from which the proposals count on.
    qint16 firstNumber = 0;
    if (count.value() > 0) {
        const StoreResult<QByteArray> first = store.readRecords(LedgerView::current(), 1, 1);
        if (!first.ok())
            return Result<qint32>::failure(first.reason());
        firstNumber = static_cast<qint16>(LedgerRecord::fromBytes(first.value()).TurnNum);
    }
    if (!entry.numberGiven) {
        if (count.value() == 0)
            return Result<qint32>::failure(
                u"業務処理簿の最初のレコードです。整理番号（TurnNum）を書いてください。"_s);
        entry.form.TurnNum = QString::number(Registration::proposal(firstNumber, count.value()));
    }
    std::variant<LedgerRecord, EntryProblem> built = ReadEntry(entry.form);
    if (const EntryProblem* problem = std::get_if<EntryProblem>(&built))
        return Result<qint32>::failure(problemText(*problem));
    const LedgerRecord& record = std::get<LedgerRecord>(built);

    LedgerStore::NewRecord newRecord{record, mark};
    if (entry.numberGiven)
        newRecord.numberQuestion = Registration::numberCheck(record.TurnNum, firstNumber);
    newRecord.numberProposed = !entry.numberGiven;
    const StoreResult<LedgerStore::Written> written = store.registerRecord(newRecord);
    if (!written.ok()) {
        if (written.kind() == StoreFailure::Kind::NumberQuestion)
            return Result<qint32>::failure(
                written.reason() + u"このコマンドでは確かめられないため、登録しませんでした。"_s);
        return Result<qint32>::failure(written.reason());
    }
    mark = written.value().mark;
    return Result<qint32>::success(written.value().turnNum.value_or(record.TurnNum));
}

int addRecords(ToolConsole& console, const ToolArguments& arguments)
{
    Result<Target> opened = arguments.has(ServerOption) ? openServer(arguments.path(0))
                                                        : openFolder(console, arguments.path(0));
    if (!opened.ok())
        return console.fail(opened.reason());
    Target& target = opened.value();

    ReadMark mark = target.store->markNow();
    qint64 lineNumber = 0;
    int refused = 0;
    while (const std::optional<QString> line = console.inputLine()) {
        ++lineNumber;
        if (line->trimmed().isEmpty())
            continue;
        const Result<qint32> registered = registerLine(target, mark, *line);
        if (!registered.ok()) {
            ++refused;
            QString reason = registered.reason();
            reason.replace(u'\n', u' ');
            console.note(u"%1行目: %2"_s.arg(lineNumber).arg(reason));
            continue;
        }
        if (const int printed =
                console.print(u"登録しました: 整理番号 %1\n"_s.arg(registered.value()));
            printed != ToolConsole::Success)
            return printed;
    }
    return refused == 0 ? ToolConsole::Success : ToolConsole::Failure;
}

} // namespace

namespace ToolCommands {

ToolCommand add()
{
    return {{u"add"_s,
             u"(データフォルダー | --server 接続先) < レコード.jsonl"_s,
             1,
             {{ServerOption, {}}}},
            u"  add データフォルダー < レコード.jsonl\n"
            u"  add --server 接続先 < レコード.jsonl\n"
            u"                          標準入力の1行に1件ずつ、records と同じ項目名のJSONで\n"
            u"                          書いたレコードを、画面の「登録」と同じ確認をして登録\n"
            u"                          します。TurnNum を書かないと次の整理番号になります。\n"
            u"                          登録した行ごとに「登録しました: 整理番号 N」と表示し、\n"
            u"                          登録できない行は行番号と理由を表示して、最後の行の後に\n"
            u"                          終了コード2で終わります。データフォルダーでは Miltona\n"
            u"                          が動いている間は登録しません。\n"_s,
            &addRecords};
}

} // namespace ToolCommands
