/*
 * Dispatches the command-line tool. One table of commands supplies both the help and the lookup by
 * name: usage joins each command's help in table order between Head and Foot. run finds the
 * command from the first argument, or else from the first two words such as "server init". It
 * reads the remaining arguments against that command's syntax and hands them, with the shared
 * console, to the command's run. drawsPages answers from argv alone whether the named command
 * draws pages.
 */
#include "cli/LedgerTool.h"

#include "cli/ToolCommands.h"

#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString Head =
    u"使い方: miltona-ledger コマンド ファイル [引数]\n"
    u"\n"
    u"業務処理簿のファイル（データファイル、バックアップファイル、年度ファイル）と\n"
    u"データフォルダーの変更履歴を、画面を開かずに表示・検索・検査・変換します。\n"
    u"repair、add と server のほかは、読むファイルを作成したり変更したりすることは\n"
    u"ありません。通常のファイルのみを読みます。\n"
    u"\n"
    u"コマンド:\n"_s;
const QString Foot = u"  -h, --help              この説明を表示します。\n"
                     u"\n"
                     u"終了コード: 0 正常終了、1 checkで異常あり・findで見つからない・historyで\n"
                     u"変更履歴に異常あり・repairを取りやめ、\n"
                     u"2 引数またはファイルの誤り、出力を書き込めなかったとき、addで登録\n"
                     u"できない行があったとき。\n"_s;

// The commands in the order of the help. A command is a file of its own and one line here.
const std::vector<ToolCommand>& commands()
{
    // Built once on the first call. The order here is the order of the help.
    static const std::vector<ToolCommand> table{
        ToolCommands::count(),        // ReadCommands.cpp
        ToolCommands::records(),      // ReadCommands.cpp
        ToolCommands::rows(),         // ReadCommands.cpp
        ToolCommands::exportList(),   // ExportCommand.cpp
        ToolCommands::find(),         // FindCommand.cpp
        ToolCommands::history(),      // HistoryCommand.cpp
        ToolCommands::pdf(),          // PdfCommand.cpp
        ToolCommands::check(),        // CheckCommands.cpp
        ToolCommands::repair(),       // CheckCommands.cpp
        ToolCommands::add(),          // AddCommand.cpp
        ToolCommands::serverInit(),   // ServerCommands.cpp
        ToolCommands::serverImport(), // ServerCommands.cpp
        ToolCommands::serverExport(), // ServerCommands.cpp
    };
    return table;
}

// Exact match on the whole command name. The pointer refers into the static table and stays valid
// for the life of the program.
const ToolCommand* command(QStringView name)
{
    for (const ToolCommand& known : commands()) {
        if (known.syntax.command == name)
            return &known;
    }
    return nullptr;
}

// The second words of the commands of two words that begin with name ("server" gives init,
// import and export).
QStringList secondWords(QStringView name)
{
    QStringList words;
    for (const ToolCommand& known : commands()) {
        // Only names of exactly two words count, so "server" gives init, import and export.
        const QStringList parts = known.syntax.command.split(u' ');
        if (parts.size() == 2 && parts.first() == name)
            words << parts.last();
    }
    return words;
}

} // namespace

LedgerTool::LedgerTool(ToolOutput& out, QTextStream& err, QTextStream& in) : m_console(out, err, in)
{}

QString LedgerTool::usage()
{
    QString text = Head;
    for (const ToolCommand& known : commands())
        text += known.help;
    return text + Foot;
}

int LedgerTool::run(const QStringList& arguments)
{
    // No arguments at all fails with a pointer to --help instead of printing the whole usage.
    if (arguments.isEmpty())
        return m_console.fail(
            u"コマンドがありません。使い方は「miltona-ledger --help」で表示します。"_s);

    const QString& name = arguments.first();
    // Help is given only when it stands alone, so "--help find" is refused.
    if (name == u"--help"_s || name == u"-h"_s) {
        if (arguments.size() > 1)
            return m_console.fail(u"「%1」には引数を指定できません。"_s.arg(name));
        return m_console.print(usage());
    }

    const ToolCommand* found = command(name);
    qsizetype nameWords = 1;
    // The two-word name is tried only when the first word alone is unknown. For "server init dir",
    // "server" is not found, "server init" is, and nameWords becomes 2 so that only "dir" is left
    // as an argument.
    if (found == nullptr && arguments.size() > 1) {
        found = command(QString(name + u' ' + arguments.at(1)));
        nameWords = 2;
    }
    if (found == nullptr) {
        // A known first word with a missing or wrong second word lists the valid second words, for
        // example for "server" alone.
        if (const QStringList words = secondWords(name); !words.isEmpty())
            return m_console.fail(
                u"「%1」のコマンドは %2 のいずれかです。使い方は「miltona-ledger --help」で"
                u"表示します。"_s.arg(name, words.join(u"、"_s)));
        return m_console.fail(
            u"コマンド「%1」はありません。使い方は「miltona-ledger --help」で表示します。"_s.arg(
                name));
    }
    // The command's own words are dropped, so ToolArguments sees only paths and options.
    const Result<ToolArguments> read = ToolArguments::read(found->syntax, arguments.mid(nameWords));
    if (!read.ok())
        return m_console.fail(read.reason());
    return found->run(m_console, read.value());
}

bool LedgerTool::drawsPages(int argc, const char* const argv[])
{
    if (argc < 2)
        return false;
    // Only argv[1] is looked up and read as Latin-1, so a command named in two words is not found
    // here and gives false.
    const ToolCommand* const found = command(QString::fromLatin1(argv[1]));
    return found != nullptr && found->drawsPages;
}
