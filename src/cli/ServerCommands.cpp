// server init, import and export: the office ledger on a PostgreSQL server, and an office's
// files moved onto it and back.
#include "cli/ToolCommands.h"
#include "cli/ToolConsole.h"
#include "core/server/FolderLedger.h"
#include "core/server/ServerConnection.h"
#include "core/server/ServerSchema.h"
#include "core/server/ServerTransfer.h"

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString ReplaceOption = u"--replace"_s;
const QString YearOption = u"--year"_s;
const QString YearsOption = u"--years"_s;

// On failure, the message is reported, its exit code goes into code and a null pointer comes back,
// so each caller tests the pointer and returns code.
std::unique_ptr<ServerConnection> connect(ToolConsole& console, const QString& conninfo, int& code)
{
    Result<std::unique_ptr<ServerConnection>> opened = ServerConnection::open(conninfo);
    if (!opened.ok()) {
        code = console.fail(opened.reason());
        return nullptr;
    }
    // The pointer is moved out of the Result, since a unique_ptr cannot be copied.
    return std::move(opened.value());
}

int init(ToolConsole& console, const ToolArguments& arguments)
{
    // code is only read when connect returned null, and by then it holds Failure.
    int code = ToolConsole::Success;
    const std::unique_ptr<ServerConnection> connection = connect(console, arguments.path(0), code);
    if (!connection)
        return code;
    const Result<ServerSchema::Initialized> done = ServerSchema::init(*connection);
    if (!done.ok())
        return console.fail(done.reason());
    // The versions tell what init did. Equal means nothing changed; from 0 means the ledger was
    // created, for example 0 to 3 prints "created (版3)" with the GRANT line; otherwise it was
    // upgraded, for example 2 to 3.
    if (done.value().from == done.value().to)
        return console.print(
            u"サーバーの台帳は既に最新の版（%1）です。何も変えていません。\n"_s.arg(
                done.value().to));
    // A new ledger needs the clerks' roles added to the group role that clerkRole() names before
    // they can use it.
    if (done.value().from == 0)
        return console.print(
            u"サーバーに台帳を作成しました（版%1）。事務員のロールをグループロール %2 に"
            u"加えてください（GRANT %2 TO ロール名）。\n"_s.arg(done.value().to)
                .arg(ServerSchema::clerkRole()));
    return console.print(u"サーバーの台帳を版%1から版%2にしました。\n"_s.arg(done.value().from)
                             .arg(done.value().to));
}

// path(0) is the connection string and path(1) the data folder, as the synopsis in serverImport()
// orders them.
int importFolder(ToolConsole& console, const ToolArguments& arguments)
{
    // The files first: a folder that cannot be moved is refused before the server is asked.
    const Result<FolderLedger> ledger =
        FolderFiles::read(arguments.path(1), arguments.values(YearOption));
    if (!ledger.ok())
        return console.fail(ledger.reason());
    int code = ToolConsole::Success;
    const std::unique_ptr<ServerConnection> connection = connect(console, arguments.path(0), code);
    if (!connection)
        return code;
    // --replace is only passed on; importLedger decides what happens to a ledger that is not
    // empty.
    const Result<ServerTransfer::Imported> imported =
        ServerTransfer::importLedger(*connection, ledger.value(), arguments.has(ReplaceOption));
    if (!imported.ok())
        return console.fail(imported.reason());
    // The summary gives each part that was moved; the office data is present or absent, not
    // counted.
    const ServerTransfer::Imported& i = imported.value();
    return console.print(u"サーバーの台帳に取り込みました: データファイル%1件、全期間の履歴%2件、"
                         u"年度ファイル%3個、期間%4、事務所データ%5。\n"_s.arg(i.dataRecords)
                             .arg(i.historyRecords)
                             .arg(i.yearFiles)
                             .arg(i.periods)
                             .arg(i.office ? u"あり"_s : u"なし"_s));
}

int exportFolder(ToolConsole& console, const ToolArguments& arguments)
{
    int code = ToolConsole::Success;
    const std::unique_ptr<ServerConnection> connection = connect(console, arguments.path(0), code);
    if (!connection)
        return code;
    // The whole ledger is read from the server before any file is written, so a server failure
    // leaves the folder untouched.
    const Result<FolderLedger> ledger = ServerTransfer::exportLedger(*connection);
    if (!ledger.ok())
        return console.fail(ledger.reason());
    // years decides both whether year files are written and whether the note below is added.
    const bool years = arguments.has(YearsOption);
    const Result<QStringList> written =
        FolderFiles::write(arguments.path(1), ledger.value(),
                           FolderFiles::WriteOptions{years, arguments.has(ReplaceOption)});
    if (!written.ok())
        return console.fail(written.reason());
    // The paths written, one to a line.
    QString lines = written.value().join(u'\n') + u'\n';
    // Without --years, the year files held on the server are not written, and the answer tells how
    // many there are. This line goes to the output, not the error stream; when there are none,
    // nothing is added.
    if (!years && !ledger.value().years.isEmpty())
        lines += u"閉じた期間の年度ファイルが%1個あります。書き出すときは --years を付けて"
                 u"ください。\n"_s.arg(ledger.value().years.size());
    return console.print(lines);
}

} // namespace

namespace ToolCommands {

ToolCommand serverInit()
{
    return {{u"server init"_s, u"接続先"_s, 1, {}},
            u"  server init 接続先      PostgreSQL サーバーのデータベースに台帳（スキーマ miltona\n"
            u"                          とグループロール miltona_clerk）を作成します。古い版は\n"
            u"                          新しい版にします。接続先は libpq の接続文字列か URI です\n"
            u"                          （例: \"host=db.example.jp dbname=miltona "
            u"sslmode=verify-full\"）。\n"
            u"                          パスワードは書かず、~/.pgpass "
            u"かサービスファイルに書きます。\n"_s,
            &init};
}

ToolCommand serverImport()
{
    // --year takes many values, so "--year a.dat b.dat" gives both; a path after it would be taken
    // as a value, so the paths must come first.
    return {{u"server import"_s,
             u"接続先 フォルダー [--year 年度ファイル...] [--replace]"_s,
             2,
             {{YearOption, u"年度ファイル"_s, true}, {ReplaceOption, {}}}},
            u"  server import 接続先 フォルダー [--year 年度ファイル...] [--replace]\n"
            u"                          データフォルダーの3つのファイルと閉じた期間の年度ファイル\n"
            u"                          をサーバーの空の台帳に取り込みます（--replace "
            u"で置き換え）。\n"_s,
            &importFolder};
}

ToolCommand serverExport()
{
    return {{u"server export"_s,
             u"接続先 フォルダー [--years] [--replace]"_s,
             2,
             {{YearsOption, {}}, {ReplaceOption, {}}}},
            u"  server export 接続先 フォルダー [--years] [--replace]\n"
            u"                          サーバーの台帳を3つのファイルに書き出します。--years で\n"
            u"                          年度ファイルも書き出し、--replace で既にあるファイルを\n"
            u"                          置き換えます（元のファイルは .bak で残します）。\n"_s,
            &exportFolder};
}

} // namespace ToolCommands
