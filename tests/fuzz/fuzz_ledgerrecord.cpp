// libFuzzer target: ledger records decoded from any bytes and turned into the list's texts and
// the CSV export. It must never crash, read out of bounds or overflow; every record must give
// 15 texts that the export can write (an undecodable byte shows as 〓), and a record whose bytes
// all decode must be written back to the same record.

#include "core/ledger/ListTexts.h"
#include "core/maintenance/CsvExport.h"
#include "core/store/LedgerRecord.h"
#include "core/store/Undecodable.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QList<QStringList> rows{ListTexts::headerTexts()};
    qint32 number = 1;
    for (qsizetype at = 0; at < bytes.size(); at += LedgerRecord::Size, ++number) {
        const QByteArrayView slice = bytes.sliced(at);
        const LedgerRecord record = LedgerRecord::fromBytes(slice);
        const QStringList texts = ListTexts::rowTexts(record);
        if (texts.size() != ListTexts::ColumnCount)
            std::abort();
        rows << texts;

        const bool whole = slice.size() >= LedgerRecord::Size;
        if (whole && Undecodable::inRecord(slice, number).isEmpty()) {
            const Result<QByteArray> written = record.toBytes();
            if (!written.ok() || !(LedgerRecord::fromBytes(written.value()) == record))
                std::abort();
        }
    }
    for (const CsvExport::Variant variant :
         {CsvExport::Variant::WithDeleted, CsvExport::Variant::LiveOnly}) {
        if (!CsvExport::build(rows, variant).ok())
            std::abort();
    }
    return 0;
}
