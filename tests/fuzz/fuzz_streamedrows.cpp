// libFuzzer target: the rows and records miltona-ledger writes straight from a record's bytes
// (ListRowBytes; LedgerJson::appendRecord) against the same written from the decoded record
// (the list's texts through CsvExport::build and LedgerJson::row; LedgerJson::record). The input
// is cut into records of 296 bytes, the last one perhaps short. Where a way from the bytes writes
// a record it must write exactly the bytes of the way through the decoded record; where it
// declines, it must leave what it was writing into as it was. A record whose texts are only
// letters, digits and spaces is always written from its bytes, so the comparison is not left
// to the rare input that decodes.

#include "core/ledger/ListTexts.h"
#include "core/maintenance/CsvExport.h"
#include "core/maintenance/LedgerJson.h"
#include "core/maintenance/ListRowBytes.h"
#include "core/store/Cp932Table.h"
#include "core/store/LedgerRecord.h"

#include <QByteArray>
#include <QStringList>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace {

void require(bool holds)
{
    if (!holds)
        std::abort();
}

// Whether every text field holds only ASCII letters, digits and spaces.
bool plainTexts(QByteArrayView record)
{
    if (record.size() != LedgerRecord::Size)
        return false;
    for (const LedgerField& field : LedgerFields) {
        if (field.kind != LedgerField::Kind::Text)
            continue;
        const QByteArrayView text = record.sliced(field.offset, field.size);
        if (!std::all_of(text.begin(), text.end(), [](char c) {
                return c == ' ' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
                       (c >= 'a' && c <= 'z');
            }))
            return false;
    }
    return true;
}

// What a block of the tool's output holds before the record is appended to it.
const QByteArray Before("[\n  ");

// One way from the bytes against the bytes it must give; slow is not looked at when the way
// declines.
template <typename Fast, typename Slow> void compare(QByteArrayView record, Fast fast, Slow slow)
{
    QByteArray out = Before;
    if (fast(record, out)) {
        require(out == Before + slow());
    } else {
        require(out == Before);
        require(!plainTexts(record));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Kept from input to input, as the tool keeps them through a whole file: what a table has
    // learned of one record must hold for every later one.
    static ListRowBytes jsonRows(ListRowBytes::Format::Json);
    static ListRowBytes allRows(ListRowBytes::Format::CsvWithDeleted);
    static ListRowBytes liveRows(ListRowBytes::Format::CsvLiveOnly);
    static Cp932Table table;

    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (qsizetype at = 0; at < bytes.size(); at += LedgerRecord::Size) {
        const QByteArrayView record =
            bytes.sliced(at, std::min<qsizetype>(LedgerRecord::Size, bytes.size() - at));
        const LedgerRecord decoded = LedgerRecord::fromBytes(record);
        const QStringList texts = ListTexts::rowTexts(decoded);
        require(texts.size() == ListTexts::ColumnCount);

        compare(
            record, [](QByteArrayView r, QByteArray& out) { return jsonRows.append(r, out); },
            [&texts] { return LedgerJson::row(texts).toUtf8(); });
        // The texts of the list always go into code page 932: an undecodable byte shows as 〓.
        for (const auto& way : {std::pair{&allRows, CsvExport::Variant::WithDeleted},
                                std::pair{&liveRows, CsvExport::Variant::LiveOnly}}) {
            ListRowBytes* const rows = way.first;
            const Result<QByteArray> line = CsvExport::build({texts}, way.second);
            require(line.ok());
            compare(
                record, [rows](QByteArrayView r, QByteArray& out) { return rows->append(r, out); },
                [&line] { return line.value(); });
        }
        compare(
            record,
            [](QByteArrayView r, QByteArray& out) {
                return LedgerJson::appendRecord(table, r, out);
            },
            [&decoded] { return LedgerJson::record(decoded).toUtf8(); });
    }
    return 0;
}
