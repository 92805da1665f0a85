/*
 * Turns a 296-byte ledger record and the office data into the column list and values sent to the
 * server. definitions() and names() list the columns in one fixed order: the fields, then done_on
 * and undecodable. values() yields one value per column in that same order, so count() matches all
 * three. officeValues and accountantValues build the rows for the office and its accountants.
 */
#include "core/server/RecordColumns.h"

#include "core/store/Cp932.h"
#include "core/store/LedgerRecord.h"

#include <QDate>
#include <QtEndian>

#include <array>

using namespace Qt::Literals::StringLiterals;

namespace {

// The column of each field of LedgerFields, in the same order. The names are the schema's
// and stay as they are when a field is renamed in the program.
constexpr std::array<const char*, LedgerFields.size()> FieldColumns{
    "turn_num",     "deleted",        "devision_0",     "devision_1",        "devision_2",
    "entrust_addr", "entrust_name",   "is_corporation", "is_individual",     "work_year",
    "work_month",   "work_year_unit", "work_contents",  "work_disposal",     "done_year",
    "done_month",   "done_day",       "append_letter",  "non_append_letter", "proxy_year",
    "proxy_month",  "proxy_day",      "charge_0",       "charge_1",          "charge_name",
    "remarks",
};

// Number32 fields map to integer and Text to text; every other kind becomes smallint, and values()
// reads it as 16 bits.
const char* typeOf(LedgerField::Kind kind)
{
    switch (kind) {
    case LedgerField::Kind::Number32:
        return "integer";
    case LedgerField::Kind::Text:
        return "text";
    default:
        return "smallint";
    }
}

// The Heisei year of the record is the year 1988 + n; numbers that are no date give none.
QVariant doneOn(QByteArrayView record)
{
    // Year counts from the start of Heisei: for example, year 31, month 4, day 30 gives
    // 2019-04-30. Year 0 is refused even though 1988 is itself a valid year.
    const qint16 year = qFromLittleEndian<qint16>(record.data() + ledgerField("DoneYear").offset);
    const qint16 month = qFromLittleEndian<qint16>(record.data() + ledgerField("DoneMonth").offset);
    const qint16 day = qFromLittleEndian<qint16>(record.data() + ledgerField("DoneDay").offset);
    const QDate date(1988 + year, month, day);
    // A null QVariant of QDate type goes to the server as a typed NULL date, not as an untyped
    // null.
    if (year < 1 || !date.isValid())
        return QVariant(QMetaType::fromType<QDate>());
    return QVariant(date);
}

} // namespace

namespace RecordColumns {

int count()
{
    // Two more than the fields: the derived done_on and undecodable columns.
    return int(FieldColumns.size()) + 2;
}

QString definitions()
{
    QStringList columns;
    for (std::size_t i = 0; i < LedgerFields.size(); ++i)
        columns << QString::fromLatin1(FieldColumns[i]) + u' ' +
                       QString::fromLatin1(typeOf(LedgerFields[i].kind)) + u" NOT NULL"_s;
    columns << u"done_on date"_s << u"undecodable boolean NOT NULL"_s;
    return columns.join(u", "_s);
}

QString names()
{
    QStringList columns;
    for (const char* column : FieldColumns)
        columns << QString::fromLatin1(column);
    columns << u"done_on"_s << u"undecodable"_s;
    return columns.join(u", "_s);
}

QString columnText(QString text)
{
    // A null text would go to the server as NULL; an empty field is an empty text.
    if (text.isNull())
        return QStringLiteral("");
    // PostgreSQL text cannot hold a NUL character, so any NUL becomes U+FFFD instead.
    text.replace(QChar(u'\0'), QChar(QChar::ReplacementCharacter));
    return text;
}

QVariantList values(QByteArrayView record)
{
    QVariantList values;
    values.reserve(count());
    bool undecodable = false;
    for (const LedgerField& field : LedgerFields) {
        const char* at = record.data() + field.offset;
        switch (field.kind) {
        case LedgerField::Kind::Number32:
            values << QVariant(int(qFromLittleEndian<qint32>(at)));
            break;
        case LedgerField::Kind::Text: {
            // An undecodable text field is still stored as decoded; the record's undecodable
            // column records that at least one field failed.
            const Cp932::Decoded decoded = Cp932::decode(QByteArrayView(at, field.size));
            undecodable = undecodable || !decoded.valid;
            values << QVariant(columnText(LedgerRecord::unpadded(decoded.text)));
            break;
        }
        default:
            values << QVariant(int(qFromLittleEndian<qint16>(at)));
        }
    }
    values << doneOn(record) << QVariant(undecodable);
    return values;
}

QVariantList officeValues(const QByteArray& bytes, const OfficeRecord& office)
{
    const Period& p = office.period;
    // The order here must match the office table's column order, starting with the raw file bytes.
    return {bytes,
            int(p.PeriodFromYear),
            int(p.PeriodToYear),
            int(p.PeriodFromMonth),
            int(p.PeriodToMonth),
            int(p.PeriodFromDay),
            int(p.PeriodToDay),
            office.OfficeKind,
            columnText(office.OfficeAddress),
            columnText(office.OfficeName)};
}

QVariantList accountantValues(const OfficeRecord& office, int slot)
{
    // slot counts from 1 and is stored as given; the arrays are indexed from 0.
    const auto i = std::size_t(slot - 1);
    return {slot, columnText(office.AccountantName[i]), columnText(office.RetireText[i])};
}

} // namespace RecordColumns
