/*
 * Converts a LedgerRecord to and from its 296-byte disk form. Offsets come from the ledgerField
 * table by name. TurnNum is a 32-bit integer and every other number is a 16-bit little-endian
 * integer. Text fields are CP932 at fixed widths. toBytes() and fromBytes() walk the same two
 * field tables, so both directions cover the same fields in the same places.
 */
#include "core/store/LedgerRecord.h"

#include "core/store/Cp932.h"

#include <QtEndian>

namespace {

// Field offsets on disk, from the record's field table.
constexpr int TurnNumAt = ledgerField("TurnNum").offset;
constexpr int DeletedAt = ledgerField("Deleted").offset;
// "Devision(0)" and "Charge(0)" give the first element of each array; the loops below place the
// others at 2-byte steps after it.
constexpr int DevisionAt = ledgerField("Devision(0)").offset;
constexpr int EntrustAddrAt = ledgerField("EntrustAddr").offset;
constexpr int EntrustNameAt = ledgerField("EntrustName").offset;
constexpr int IsCorporationAt = ledgerField("IsCorporation").offset;
constexpr int IsIndividualAt = ledgerField("IsIndividual").offset;
constexpr int WorkYearAt = ledgerField("WorkYear").offset;
constexpr int WorkMonthAt = ledgerField("WorkMonth").offset;
constexpr int WorkYearUnitAt = ledgerField("WorkYearUnit").offset;
constexpr int WorkContentsAt = ledgerField("WorkContents").offset;
constexpr int WorkDisposalAt = ledgerField("WorkDisposal").offset;
constexpr int DoneYearAt = ledgerField("DoneYear").offset;
constexpr int DoneMonthAt = ledgerField("DoneMonth").offset;
constexpr int DoneDayAt = ledgerField("DoneDay").offset;
constexpr int AppendLetterAt = ledgerField("AppendLetter").offset;
constexpr int NonAppendLetterAt = ledgerField("NonAppendLetter").offset;
constexpr int ProxyYearAt = ledgerField("ProxyYear").offset;
constexpr int ProxyMonthAt = ledgerField("ProxyMonth").offset;
constexpr int ProxyDayAt = ledgerField("ProxyDay").offset;
constexpr int ChargeAt = ledgerField("Charge(0)").offset;
constexpr int ChargeNameAt = ledgerField("ChargeName").offset;
constexpr int RemarksAt = ledgerField("Remarks").offset;

// The name is used in toBytes()'s failure text and in the list fromBytes() fills with fields it
// could not decode.
struct TextField {
    QString LedgerRecord::*member;
    const char* name;
    int offset;
    int width;
};

constexpr std::array<TextField, 7> TextFields{{
    {&LedgerRecord::EntrustAddr, "EntrustAddr", EntrustAddrAt, LedgerRecord::EntrustAddrWidth},
    {&LedgerRecord::EntrustName, "EntrustName", EntrustNameAt, LedgerRecord::EntrustNameWidth},
    {&LedgerRecord::WorkYearUnit, "WorkYearUnit", WorkYearUnitAt, LedgerRecord::WorkYearUnitWidth},
    {&LedgerRecord::WorkContents, "WorkContents", WorkContentsAt, LedgerRecord::WorkContentsWidth},
    {&LedgerRecord::WorkDisposal, "WorkDisposal", WorkDisposalAt, LedgerRecord::WorkDisposalWidth},
    {&LedgerRecord::ChargeName, "ChargeName", ChargeNameAt, LedgerRecord::ChargeNameWidth},
    {&LedgerRecord::Remarks, "Remarks", RemarksAt, LedgerRecord::RemarksWidth},
}};

struct IntField {
    qint16 LedgerRecord::*member;
    int offset;
};

// These are the 16-bit fields held as single members; TurnNum and the two arrays are written
// separately.
constexpr std::array<IntField, 13> IntFields{{
    {&LedgerRecord::Deleted, DeletedAt},
    {&LedgerRecord::IsCorporation, IsCorporationAt},
    {&LedgerRecord::IsIndividual, IsIndividualAt},
    {&LedgerRecord::WorkYear, WorkYearAt},
    {&LedgerRecord::WorkMonth, WorkMonthAt},
    {&LedgerRecord::DoneYear, DoneYearAt},
    {&LedgerRecord::DoneMonth, DoneMonthAt},
    {&LedgerRecord::DoneDay, DoneDayAt},
    {&LedgerRecord::AppendLetter, AppendLetterAt},
    {&LedgerRecord::NonAppendLetter, NonAppendLetterAt},
    {&LedgerRecord::ProxyYear, ProxyYearAt},
    {&LedgerRecord::ProxyMonth, ProxyMonthAt},
    {&LedgerRecord::ProxyDay, ProxyDayAt},
}};

void put16(char* at, qint16 value)
{
    qToLittleEndian(value, at);
}

qint16 get16(const char* at)
{
    return qFromLittleEndian<qint16>(at);
}

} // namespace

// Widths count UTF-16 units, not bytes. "AB" at width 4 becomes "AB" plus two spaces, and "ABCDE"
// at width 3 becomes "ABC".
QString LedgerRecord::fixedWidth(const QString& text, int width)
{
    if (text.size() >= width)
        return text.left(width);
    return text + QString(width - text.size(), QLatin1Char(' '));
}

// Strips trailing spaces only: "A B" with two trailing spaces gives "A B", and leading or inner
// spaces stay.
QString LedgerRecord::unpadded(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == QLatin1Char(' '))
        --end;
    return text.left(end);
}

// Fails on the first text field CP932 cannot encode, with that field's name before the reason; no
// bytes are returned then.
Result<QByteArray> LedgerRecord::toBytes() const
{
    // A record being built starts with every byte zero.
    QByteArray bytes(Size, '\0');
    char* data = bytes.data();
    qToLittleEndian(TurnNum, data + TurnNumAt);
    for (const IntField& field : IntFields)
        put16(data + field.offset, this->*field.member);
    for (int i = 0; i < 3; ++i)
        put16(data + DevisionAt + 2 * i, Devision[static_cast<size_t>(i)]);
    for (int i = 0; i < 2; ++i)
        put16(data + ChargeAt + 2 * i, Charge[static_cast<size_t>(i)]);
    for (const TextField& field : TextFields) {
        const Result<QByteArray> encoded = Cp932::encode(this->*field.member);
        if (!encoded.ok())
            return Result<QByteArray>::failure(
                QStringLiteral("%1: %2").arg(QLatin1String(field.name), encoded.reason()));
        // The encoded text is fitted to the field's byte width before it is copied into place.
        const QByteArray fitted = Cp932::fitField(encoded.value(), field.width);
        std::copy(fitted.cbegin(), fitted.cend(), data + field.offset);
    }
    return Result<QByteArray>::success(bytes);
}

// Never fails. A source shorter than 296 bytes is zero-filled, so 200 bytes get 96 zeros appended,
// and a longer one is cut to 296. undecodable may be null, in which case decoding problems go
// unreported.
LedgerRecord LedgerRecord::fromBytes(QByteArrayView source, QStringList* undecodable)
{
    QByteArray bytes = source.first(std::min<qsizetype>(source.size(), Size)).toByteArray();
    bytes.append(Size - bytes.size(), '\0');
    const char* data = bytes.constData();

    LedgerRecord record;
    record.TurnNum = qFromLittleEndian<qint32>(data + TurnNumAt);
    for (const IntField& field : IntFields)
        record.*field.member = get16(data + field.offset);
    for (int i = 0; i < 3; ++i)
        record.Devision[static_cast<size_t>(i)] = get16(data + DevisionAt + 2 * i);
    for (int i = 0; i < 2; ++i)
        record.Charge[static_cast<size_t>(i)] = get16(data + ChargeAt + 2 * i);
    for (const TextField& field : TextFields) {
        // Each field is decoded on its own, so a lone lead byte at its end cannot swallow
        // the first byte of the next field.
        const Cp932::Decoded decoded =
            Cp932::decode(QByteArrayView(data + field.offset, field.width));
        if (!decoded.valid && undecodable)
            undecodable->append(QLatin1String(field.name));
        // Text is kept padded to the field width, whatever the decoder returned.
        record.*field.member = fixedWidth(decoded.text, field.width);
    }
    return record;
}
