// pdf: the ledger printed on the standard form into a PDF, drawn through miltona_print.
#include "cli/ToolCommands.h"
#include "cli/ToolConsole.h"
#include "core/office/OfficeFile.h"
#include "core/print/LedgerPrintLayout.h"
#include "core/store/LedgerFile.h"
#include "core/store/WholeFile.h"
#include "print/LedgerPdf.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

// Each option name is shared by the syntax in pdf() and the lookups in writePdf, so the two cannot
// drift apart.
const QString OfficeOption = u"--office"_s;
const QString ByClientOption = u"--by-client"_s;
const QString WithDeletedOption = u"--with-deleted"_s;
const QString HeiseiOption = u"--heisei"_s;
const QString OwnCommissionOption = u"--own-commission"_s;

int writePdf(ToolConsole& console, const ToolArguments& arguments)
{
    // pdf() marks this command as drawing pages, so main() should have made a QGuiApplication;
    // under a plain QCoreApplication there are no fonts to draw with, and the command stops before
    // reading anything.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return console.fail(u"PDFを作成するための文字の描画を準備できません。"_s);

    // Each switch only changes its own field; without switches the Options defaults hold.
    LedgerPrint::Options options;
    if (arguments.has(ByClientOption))
        options.order = LedgerPrint::Order::ByClient;
    options.withDeleted = arguments.has(WithDeletedOption);
    if (arguments.has(HeiseiOption))
        options.era = Era::Style::KeepHeisei;
    options.ownCommission = arguments.has(OwnCommissionOption);
    const QString& path = arguments.path(0);
    const QString& outPath = arguments.path(1);
    // value() is empty when --office was not given, and that empty path is what leaves office
    // unset below.
    const QString officePath = arguments.value(OfficeOption);

    // The whole ledger is read before the output is checked, so an unreadable input is the failure
    // reported even when the output is also wrong.
    const Result<QByteArray> bytes = LedgerFile(path).readAll();
    if (!bytes.ok())
        return console.fail(bytes.reason());
    std::optional<OfficeRecord> office;
    if (!officePath.isEmpty()) {
        const Result<OfficeRecord> read = OfficeFile::load(officePath);
        if (!read.ok())
            return console.fail(read.reason());
        office = read.value();
    }
    // notTheInput compares file identities, not names, so another path to the same file is refused
    // too; an output that does not exist yet passes.
    if (Status other = OutputFile::notTheInput(path, outPath); !other.ok())
        return console.fail(other.reason());
    if (Status name = OutputFile::nameWritable(outPath); !name.ok())
        return console.fail(name.reason());
    // A named pipe or a device in the target's place is refused, never replaced by a file.
    if (Status target = WholeFile::checkTarget(outPath); !target.ok())
        return console.fail(target.reason());
    // The office file is checked against the output as well, since replacing it would lose the
    // office data.
    if (!officePath.isEmpty()) {
        if (Status other = OutputFile::notTheInput(officePath, outPath); !other.ok())
            return console.fail(other.reason());
    }

    // The records are made from the file's bytes page by page as the pages are drawn.
    const LedgerPrint::Book book(LedgerPrint::Records::ofFile(bytes.value()), office, options);
    // Drawing and writing the PDF are one step here: any failure of either comes back as one
    // status and is reported as one line.
    if (Status written = LedgerPdf::write(outPath, book); !written.ok())
        return console.fail(written.reason());
    return ToolConsole::Success;
}

} // namespace

namespace ToolCommands {

ToolCommand pdf()
{
    // The braces fill ToolCommand in field order: the syntax (name, synopsis, two paths, options
    // where an empty value name marks a switch), the help, the run function, and drawsPages set to
    // true.
    return {{u"pdf"_s,
             u"ファイル 出力ファイル [--office 事務所データ] [--by-client] [--with-deleted] "
             u"[--heisei] [--own-commission]"_s,
             2,
             {{OfficeOption, u"事務所データのファイル"_s},
              {ByClientOption, {}},
              {WithDeletedOption, {}},
              {HeiseiOption, {}},
              {OwnCommissionOption, {}}}},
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
            u"                          税理士業務」の欄に印を付けます。\n"_s,
            &writePdf,
            true};
}

} // namespace ToolCommands
