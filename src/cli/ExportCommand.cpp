// export: the list written as CSV, streamed record by record, byte for byte as the window
// exports it.
#include "cli/ToolCommands.h"
#include "cli/ToolConsole.h"
#include "cli/ToolOutput.h"
#include "core/maintenance/CsvExport.h"
#include "core/store/LedgerFile.h"
#include "core/store/LedgerReader.h"
#include "core/store/Undecodable.h"
#include "core/store/WholeFile.h"

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString WithDeletedOption = u"--with-deleted"_s;
const QString StandardOutputName = u"-"_s;

int exportCsv(ToolConsole& console, const ToolArguments& arguments)
{
    const QString& path = arguments.path(0);
    const QString& outPath = arguments.path(1);
    const bool withDeleted = arguments.has(WithDeletedOption);
    const bool toStandardOutput = outPath == StandardOutputName;
    // A named pipe or a device in the target's place is refused, never replaced by a file.
    if (!toStandardOutput) {
        if (Status name = OutputFile::nameWritable(outPath); !name.ok())
            return console.fail(name.reason());
        if (Status target = WholeFile::checkTarget(outPath); !target.ok())
            return console.fail(target.reason());
    }
    LedgerReader reader(path);
    if (Status opened = reader.open(); !opened.ok())
        return console.fail(opened.reason());

    // The export replaces its target whole, so writing over the ledger would lose it.
    if (!toStandardOutput) {
        if (Status other = OutputFile::notTheInput(path, outPath); !other.ok())
            return console.fail(other.reason());
    }

    std::unique_ptr<FileOutput> file;
    if (!toStandardOutput) {
        file = std::make_unique<FileOutput>(outPath);
        if (Status opened = file->open(); !opened.ok())
            return console.fail(opened.reason());
    }
    ToolOutput& target = file ? static_cast<ToolOutput&>(*file) : console.out();

    // The list as the window fills it: the header row, then row n for record n. A file is
    // replaced only once every line is written; until then the old one stays.
    CsvExport::Lines lines(withDeleted ? CsvExport::Variant::WithDeleted
                                       : CsvExport::Variant::LiveOnly);
    QList<Undecodable::Place> places;
    const Result<QByteArray> header = lines.header();
    if (!header.ok())
        return console.fail(header.reason());
    QByteArray buffer = header.value();
    buffer.reserve(ToolConsole::OutputBlock + ToolConsole::OutputBlock / 4);
    Status written = ToolConsole::streamRecords(
        reader, target, buffer, [&lines, &buffer, &places](QByteArrayView record, qint32 n) {
            return lines.append(record, n, buffer, places);
        });
    if (written.ok())
        written = target.write(buffer);
    if (written.ok())
        written = target.finish();
    if (!written.ok())
        return console.fail(written.reason());

    // The file's bytes are left as they are; the user learns where the export shows 〓, and
    // of a last record cut off, as check tells it.
    if (!places.isEmpty())
        console.note(Undecodable::exportWarning(places));
    if (!LedgerFile::isWholeLength(reader.size()))
        console.note(cutOffLine(reader.size()));
    return ToolConsole::Success;
}

} // namespace

namespace ToolCommands {

ToolCommand exportList()
{
    return {
        {u"export"_s, u"ファイル 出力ファイル [--with-deleted]"_s, 2, {{WithDeletedOption, {}}}},
        u"  export ファイル 出力ファイル [--with-deleted]\n"
        u"                          一覧を出力ファイルにCSVで書き出します（シフトJIS、CR "
        u"LF）。\n"
        u"                          出力ファイルに - を指定すると標準出力に書き出します。\n"
        u"                          --with-deleted を付けると見出し行、削除列、削除した\n"
        u"                          レコードも書き出します。シフトJISとして読めない\n"
        u"                          バイトは〓として書き出し、その場所を警告します。\n"_s,
        &exportCsv};
}

} // namespace ToolCommands
