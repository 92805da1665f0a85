/*
 * Decides whether a file is a ledger by reading it in blocks of 1024 records and checking each
 * record's numeric fields against the values the ledger writes. examine opens the file through
 * SystemFile, settles empty files and lengths that are not whole records, then calls recordProblem
 * on every record in order. It stops at the first record that fails, and the message names that
 * record's number and the shown name of the field that failed.
 */
#include "core/maintenance/LedgerShape.h"

#include "core/store/LedgerRecord.h"
#include "core/store/SystemFile.h"

#include <QtEndian>

using namespace Qt::Literals::StringLiterals;

namespace {

// Records per read, so a large file is never held whole; one block is 296 × 1024 bytes.
constexpr qint64 BlockRecords = 1024;

// The names the window shows for the fields whose values are checked.
QString shownName(std::string_view field)
{
    if (field == "TurnNum")
        return u"整理番号"_s;
    if (field == "Deleted")
        return u"削除の印"_s;
    if (field.starts_with("Devision"))
        return u"業務区分"_s;
    if (field == "IsCorporation" || field == "IsIndividual")
        return u"法人・個人"_s;
    if (field == "AppendLetter" || field == "NonAppendLetter")
        return u"添付書面"_s;
    // Any other field that fails a check is shown under this last name.
    return u"担当"_s;
}

bool holdsLedgerValue(const LedgerField& field, QByteArrayView record)
{
    const char* at = record.data() + field.offset;
    switch (field.kind) {
    case LedgerField::Kind::Number32: {
        // Typed as a 16-bit number and stored sign-extended.
        const qint32 value = qFromLittleEndian<qint32>(at);
        // A value outside the 16-bit range, such as 40000, marks a file that is not a ledger.
        return value >= -32768 && value <= 32767;
    }
    case LedgerField::Kind::DeletionFlag: {
        const qint16 value = qFromLittleEndian<qint16>(at);
        return value == 0 || value == 1;
    }
    case LedgerField::Kind::CheckBox: {
        // A check box's third state (greyed) is 2.
        const qint16 value = qFromLittleEndian<qint16>(at);
        return value >= 0 && value <= 2;
    }
    case LedgerField::Kind::Option: {
        // Selected is -1; 1 is taken as selected too by every reader.
        const qint16 value = qFromLittleEndian<qint16>(at);
        return value >= -1 && value <= 1;
    }
    default:
        // Text and every other unchecked kind pass, so dates and texts never make a record fail.
        return true;
    }
}

} // namespace

namespace LedgerShape {

std::optional<QString> recordProblem(QByteArrayView record, qint64 n)
{
    // The message gives the record's number and how many bytes it actually has.
    if (record.size() != LedgerRecord::Size)
        return u"レコード%1は%2バイトで途切れています。"_s.arg(n).arg(record.size());
    // The first failing field in LedgerFields order decides the message.
    for (const LedgerField& field : LedgerFields) {
        if (!holdsLedgerValue(field, record))
            return u"レコード%1の%2の値が業務処理簿のものではありません。"_s.arg(n).arg(
                shownName(field.name));
    }
    return std::nullopt;
}

Result<Finding> examine(const QString& path)
{
    SystemFile file;
    if (Status opened = file.open(path, SystemFile::Mode::Read); !opened.ok())
        return Result<Finding>::failure(opened.reason());
    const qint64 length = file.size();
    // An empty file is the default Empty finding, not a failure.
    if (length == 0)
        return Result<Finding>::success(Finding{});
    // For example, 600 bytes is not a multiple of 296, which gives NotLedger with records left at
    // 0.
    if (length % LedgerRecord::Size != 0)
        return Result<Finding>::success(
            Finding{Finding::Kind::NotLedger, 0,
                    u"長さ%1バイトがレコードの長さ%2バイトの倍数ではありません。"_s.arg(length).arg(
                        LedgerRecord::Size)});
    const qint64 records = length / LedgerRecord::Size;
    for (qint64 first = 1; first <= records; first += BlockRecords) {
        // The last block may be shorter: 2500 records are read in blocks starting at 1, 1025 and
        // 2049, the last holding 452 records.
        const qint64 count = std::min(BlockRecords, records - first + 1);
        const Result<QByteArray> block =
            file.read((first - 1) * LedgerRecord::Size, count * LedgerRecord::Size);
        if (!block.ok())
            return Result<Finding>::failure(block.reason());
        // A short read means the file shrank after its size was taken; this is a failure, not a
        // NotLedger finding.
        if (block.value().size() != count * LedgerRecord::Size)
            return Result<Finding>::failure(
                u"ファイル「%1」は読み込んでいる間に短くなりました。"_s.arg(
                    SystemFile::shown(path)));
        const QByteArrayView bytes(block.value());
        for (qint64 i = 0; i < count; ++i) {
            const QByteArrayView record =
                bytes.sliced(qsizetype(i) * LedgerRecord::Size, LedgerRecord::Size);
            // first + i numbers the records from 1 across the whole file, not within the block.
            if (std::optional<QString> problem = recordProblem(record, first + i))
                return Result<Finding>::success(
                    Finding{Finding::Kind::NotLedger, 0, std::move(*problem)});
        }
    }
    // Every record passed, so the count is the file's length divided by the record size.
    return Result<Finding>::success(Finding{Finding::Kind::Ledger, records, QString()});
}

} // namespace LedgerShape
