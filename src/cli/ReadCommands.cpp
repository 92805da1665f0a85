// count, records and rows: the file shown as it is, without the windows.
#include "cli/ToolCommands.h"
#include "cli/ToolConsole.h"
#include "cli/ToolOutput.h"
#include "core/ledger/ListTexts.h"
#include "core/maintenance/LedgerJson.h"
#include "core/maintenance/ListRowBytes.h"
#include "core/store/Cp932Table.h"
#include "core/store/LedgerFile.h"
#include "core/store/LedgerReader.h"
#include "core/store/LedgerRecord.h"

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

int printCount(ToolConsole& console, const ToolArguments& arguments)
{
    const Result<QByteArray> bytes = LedgerFile(arguments.path(0)).readAll();
    if (!bytes.ok())
        return console.fail(bytes.reason());
    // The count comes from the byte length alone, without reading the records; the bytes are still
    // read first, so an unreadable file fails instead of printing a number.
    return console.print(QString::number(LedgerFile::countFromLength(bytes.value().size())) +
                         u'\n');
}

// A JSON array of one item per record of the ledger at path, written to the output as it goes.
int jsonArray(ToolConsole& console, const QString& path,
              const std::function<void(QByteArrayView, QByteArray&)>& item)
{
    LedgerReader reader(path);
    if (Status opened = reader.open(); !opened.ok())
        return console.fail(opened.reason());
    // One item to a line, indented; no items make an empty array on one line.
    QByteArray buffer;
    // streamRecords hands the buffer on once it reaches OutputBlock after a record, so a quarter
    // block of headroom keeps it from growing in most cases.
    buffer.reserve(ToolConsole::OutputBlock + ToolConsole::OutputBlock / 4);
    // With no records, "[]\n" is the whole answer, and the closing at the end is skipped.
    buffer.append(reader.count() == 0 ? "[]\n" : "[\n");
    Status streamed = ToolConsole::streamRecords(reader, console.out(), buffer,
                                                 [&item, &buffer](QByteArrayView record, qint32 n) {
                                                     // n counts from 1, so the separator goes before
                                                     // every item but the first.
                                                     if (n > 1)
                                                         buffer.append(",\n");
                                                     item(record, buffer);
                                                     return Status::success();
                                                 });
    if (streamed.ok() && reader.count() > 0)
        buffer.append("\n]\n");
    // What is left in buffer after streaming, the closing included, is the caller's to write.
    if (streamed.ok())
        streamed = console.out().write(buffer);
    if (!streamed.ok())
        return console.fail(streamed.reason());
    return ToolConsole::Success;
}

int printRecords(ToolConsole& console, const ToolArguments& arguments)
{
    // One table serves every record of the call.
    Cp932Table table;
    return jsonArray(console, arguments.path(0), [&table](QByteArrayView record, QByteArray& out) {
        // When appendRecord returns false, the record is built as a LedgerRecord and written
        // through the JSON text instead.
        if (!LedgerJson::appendRecord(table, record, out))
            out.append(LedgerJson::record(LedgerRecord::fromBytes(record)).toUtf8());
    });
}

int printRows(ToolConsole& console, const ToolArguments& arguments)
{
    ListRowBytes row(ListRowBytes::Format::Json);
    return jsonArray(console, arguments.path(0), [&row](QByteArrayView record, QByteArray& out) {
        // Each row is indented by two spaces before its JSON.
        out.append("  ");
        // When the direct append fails, the row's texts are taken from the list's own ListTexts
        // and written as JSON instead.
        if (!row.append(record, out))
            out.append(
                LedgerJson::row(ListTexts::rowTexts(LedgerRecord::fromBytes(record))).toUtf8());
    });
}

} // namespace

namespace ToolCommands {

ToolCommand count()
{
    return {{u"count"_s, u"ファイル"_s, 1, {}},
            u"  count ファイル          登録件数を表示します。\n"_s,
            &printCount};
}

ToolCommand records()
{
    return {{u"records"_s, u"ファイル"_s, 1, {}},
            u"  records ファイル        すべてのレコードの項目をJSONで表示します。\n"_s,
            &printRecords};
}

ToolCommand rows()
{
    return {{u"rows"_s, u"ファイル"_s, 1, {}},
            u"  rows ファイル           一覧の各行の15列の文字列をJSONで表示します。\n"_s,
            &printRows};
}

} // namespace ToolCommands
