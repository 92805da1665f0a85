#include "cli/ServerCommands.h"

#include "cli/LedgerTool.h"
#include "cli/ToolOutput.h"
#include "core/server/FolderLedger.h"
#include "core/server/ServerConnection.h"
#include "core/server/ServerSchema.h"
#include "core/server/ServerTransfer.h"

#include <cstdio>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString ReplaceOption = u"--replace"_s;
const QString YearOption = u"--year"_s;
const QString YearsOption = u"--years"_s;

class Command final {
public:
    Command(ToolOutput& out, QTextStream& err) : m_out(out), m_err(err) {}

    int fail(QString message)
    {
        message.replace(u"\r\n"_s, u" "_s);
        message.replace(u'\n', u' ');
        m_err << message << u'\n';
        m_err.flush();
        return LedgerTool::Failure;
    }

    int print(const QString& text)
    {
        if (Status written = m_out.write(text.toUtf8()); !written.ok())
            return fail(written.reason());
        return LedgerTool::Success;
    }

    std::unique_ptr<ServerConnection> connect(const QString& conninfo, int& code)
    {
        Result<std::unique_ptr<ServerConnection>> opened = ServerConnection::open(conninfo);
        if (!opened.ok()) {
            code = fail(opened.reason());
            return nullptr;
        }
        return std::move(opened.value());
    }

    int init(const QString& conninfo)
    {
        int code = LedgerTool::Success;
        const std::unique_ptr<ServerConnection> connection = connect(conninfo, code);
        if (!connection)
            return code;
        const Result<ServerSchema::Initialized> done = ServerSchema::init(*connection);
        if (!done.ok())
            return fail(done.reason());
        if (done.value().from == done.value().to)
            return print(u"サーバーの台帳は既に最新の版（%1）です。何も変えていません。\n"_s.arg(
                done.value().to));
        if (done.value().from == 0)
            return print(
                u"サーバーに台帳を作成しました（版%1）。事務員のロールをグループロール %2 に"
                u"加えてください（GRANT %2 TO ロール名）。\n"_s.arg(done.value().to)
                    .arg(ServerSchema::clerkRole()));
        return print(u"サーバーの台帳を版%1から版%2にしました。\n"_s.arg(done.value().from)
                         .arg(done.value().to));
    }

    int importFolder(const QString& conninfo, const QString& folder, const QStringList& years,
                     bool replace)
    {
        // The files first: a folder that cannot be moved is refused before the server is asked.
        const Result<FolderLedger> ledger = FolderFiles::read(folder, years);
        if (!ledger.ok())
            return fail(ledger.reason());
        int code = LedgerTool::Success;
        const std::unique_ptr<ServerConnection> connection = connect(conninfo, code);
        if (!connection)
            return code;
        const Result<ServerTransfer::Imported> imported =
            ServerTransfer::importLedger(*connection, ledger.value(), replace);
        if (!imported.ok())
            return fail(imported.reason());
        const ServerTransfer::Imported& i = imported.value();
        return print(u"サーバーの台帳に取り込みました: データファイル%1件、全期間の履歴%2件、"
                     u"年度ファイル%3個、期間%4、事務所データ%5。\n"_s.arg(i.dataRecords)
                         .arg(i.historyRecords)
                         .arg(i.yearFiles)
                         .arg(i.periods)
                         .arg(i.office ? u"あり"_s : u"なし"_s));
    }

    int exportFolder(const QString& conninfo, const QString& folder, bool years, bool replace)
    {
        int code = LedgerTool::Success;
        const std::unique_ptr<ServerConnection> connection = connect(conninfo, code);
        if (!connection)
            return code;
        const Result<FolderLedger> ledger = ServerTransfer::exportLedger(*connection);
        if (!ledger.ok())
            return fail(ledger.reason());
        const Result<QStringList> written =
            FolderFiles::write(folder, ledger.value(), FolderFiles::WriteOptions{years, replace});
        if (!written.ok())
            return fail(written.reason());
        QString lines = written.value().join(u'\n') + u'\n';
        if (!years && !ledger.value().years.isEmpty())
            lines += u"閉じた期間の年度ファイルが%1個あります。書き出すときは --years を付けて"
                     u"ください。\n"_s.arg(ledger.value().years.size());
        return print(lines);
    }

private:
    ToolOutput& m_out;
    QTextStream& m_err;
};

} // namespace

namespace ServerCommands {

QString usage()
{
    return u"  server init 接続先      PostgreSQL サーバーのデータベースに台帳（スキーマ miltona\n"
           u"                          とグループロール miltona_clerk）を作成します。古い版は\n"
           u"                          新しい版にします。接続先は libpq の接続文字列か URI です\n"
           u"                          （例: \"host=db.example.jp dbname=miltona "
           u"sslmode=verify-full\"）。\n"
           u"                          パスワードは書かず、~/.pgpass "
           u"かサービスファイルに書きます。\n"
           u"  server import 接続先 フォルダー [--year 年度ファイル...] [--replace]\n"
           u"                          データフォルダーの3つのファイルと閉じた期間の年度ファイル\n"
           u"                          をサーバーの空の台帳に取り込みます（--replace "
           u"で置き換え）。\n"
           u"  server export 接続先 フォルダー [--years] [--replace]\n"
           u"                          サーバーの台帳を3つのファイルに書き出します。--years で\n"
           u"                          年度ファイルも書き出し、--replace で既にあるファイルを\n"
           u"                          置き換えます（元のファイルは .bak で残します）。\n"_s;
}

int run(const QStringList& arguments, ToolOutput& out, QTextStream& err)
{
    // A failure is told in one line of the tool's own, with the server's words in it; Qt's
    // driver would add lines of its own about statements it could not free on a connection
    // that is gone.
    qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
            if (type == QtCriticalMsg || type == QtFatalMsg)
                std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
        });
    Command command(out, err);
    const QString sub = arguments.value(0);
    const QStringList rest = arguments.mid(1);
    const auto wrong = [&command, &sub](const QString& expected) {
        return command.fail(
            u"「server %1」の引数が正しくありません。使い方: miltona-ledger server %1 %2"_s.arg(
                sub, expected));
    };

    QStringList positional;
    QStringList years;
    bool replace = false;
    bool allYears = false;
    bool inYears = false;
    for (const QString& argument : rest) {
        if (argument == ReplaceOption && (sub == u"import"_s || sub == u"export"_s) && !replace) {
            replace = true;
            inYears = false;
        } else if (argument == YearOption && sub == u"import"_s) {
            inYears = true;
        } else if (argument == YearsOption && sub == u"export"_s && !allYears) {
            allYears = true;
            inYears = false;
        } else if (argument.startsWith(u"--"_s)) {
            return command.fail(
                u"「server %1」のオプション「%2」は使えません。"_s.arg(sub, argument));
        } else if (inYears) {
            years << argument;
        } else {
            positional << argument;
        }
    }

    if (sub == u"init"_s) {
        if (positional.size() != 1)
            return wrong(u"接続先"_s);
        return command.init(positional.first());
    }
    if (sub == u"import"_s) {
        if (positional.size() != 2 || (rest.contains(YearOption) && years.isEmpty()))
            return wrong(u"接続先 フォルダー [--year 年度ファイル...] [--replace]"_s);
        return command.importFolder(positional.at(0), positional.at(1), years, replace);
    }
    if (sub == u"export"_s) {
        if (positional.size() != 2)
            return wrong(u"接続先 フォルダー [--years] [--replace]"_s);
        return command.exportFolder(positional.at(0), positional.at(1), allYears, replace);
    }
    return command.fail(u"「server」のコマンドは init、import、export のいずれかです。使い方は"
                        u"「miltona-ledger --help」で表示します。"_s);
}

} // namespace ServerCommands
