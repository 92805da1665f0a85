/*
 * Writes ledger records and list rows as JSON text by hand, keeping every field in the order it
 * has in the file. string escapes one text, and row and record build on it from texts that are
 * already decoded. appendRecord writes the same object as record straight from a record's bytes:
 * it walks LedgerFields, works out array membership from a bracketed index in the field name, and
 * lets Cp932Table copy the text bytes. When the table cannot pass a text on, appendRecord returns
 * false with out unchanged, and the caller writes through record instead.
 */
#include "core/maintenance/LedgerJson.h"

#include "core/maintenance/ListRowBytes.h"

#include <QtEndian>

#include <array>
#include <string_view>
#include <utility>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

// Joins the values as "[a, b, c]", using the same comma and space that appendRecord writes between
// array items.
template <std::size_t N> QString numbers(const std::array<qint16, N>& values)
{
    QStringList texts;
    for (const qint16 value : values)
        texts << QString::number(value);
    return u'[' + texts.join(u", "_s) + u']';
}

// The name a field goes by in JSON: Devision(0) is item 0 of Devision.
std::string_view arrayName(const LedgerField& field)
{
    // A name without '(' makes find return npos, so substr keeps the whole name and a plain field
    // goes by its own name; "Charge(1)" gives "Charge".
    return field.name.substr(0, field.name.find('('));
}

} // namespace

namespace LedgerJson {

QString string(const QString& text)
{
    QString json;
    // Reserves room for the text and its two quotes only; each escape makes the result longer
    // still.
    json.reserve(text.size() + 2);
    json += u'"';
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"':
            json += u"\\\""_s;
            break;
        case u'\\':
            json += u"\\\\"_s;
            break;
        case u'\n':
            json += u"\\n"_s;
            break;
        case u'\r':
            json += u"\\r"_s;
            break;
        case u'\t':
            json += u"\\t"_s;
            break;
        default:
            if (c.unicode() < 0x20)
                json +=
                    u"\\u"_s + QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0');
            else
                json += c;
        }
    }
    json += u'"';
    return json;
}

QString row(const QStringList& texts)
{
    QStringList items;
    // Each text is quoted and escaped through string.
    for (const QString& text : texts)
        items << string(text);
    return u'[' + items.join(u", "_s) + u']';
}

QString record(const LedgerRecord& r)
{
    // A vector of pairs rather than a map, so the members come out in file order; numbers are
    // plain decimals, texts go through string and the bracketed items go through numbers.
    const std::vector<std::pair<QString, QString>> members{
        {u"TurnNum"_s, QString::number(r.TurnNum)},
        {u"Deleted"_s, QString::number(r.Deleted)},
        {u"Devision"_s, numbers(r.Devision)},
        {u"EntrustAddr"_s, string(r.EntrustAddr)},
        {u"EntrustName"_s, string(r.EntrustName)},
        {u"IsCorporation"_s, QString::number(r.IsCorporation)},
        {u"IsIndividual"_s, QString::number(r.IsIndividual)},
        {u"WorkYear"_s, QString::number(r.WorkYear)},
        {u"WorkMonth"_s, QString::number(r.WorkMonth)},
        {u"WorkYearUnit"_s, string(r.WorkYearUnit)},
        {u"WorkContents"_s, string(r.WorkContents)},
        {u"WorkDisposal"_s, string(r.WorkDisposal)},
        {u"DoneYear"_s, QString::number(r.DoneYear)},
        {u"DoneMonth"_s, QString::number(r.DoneMonth)},
        {u"DoneDay"_s, QString::number(r.DoneDay)},
        {u"AppendLetter"_s, QString::number(r.AppendLetter)},
        {u"NonAppendLetter"_s, QString::number(r.NonAppendLetter)},
        {u"ProxyYear"_s, QString::number(r.ProxyYear)},
        {u"ProxyMonth"_s, QString::number(r.ProxyMonth)},
        {u"ProxyDay"_s, QString::number(r.ProxyDay)},
        {u"Charge"_s, numbers(r.Charge)},
        {u"ChargeName"_s, string(r.ChargeName)},
        {u"Remarks"_s, string(r.Remarks)},
    };
    QStringList lines;
    for (const auto& [key, value] : members)
        lines << u"    "_s + string(key) + u": "_s + value;
    // The members are joined with ",\n", so the last one has no trailing comma.
    return u"  {\n"_s + lines.join(u",\n"_s) + u"\n  }"_s;
}

bool appendRecord(Cp932Table& table, QByteArrayView record, QByteArray& out)
{
    // Anything other than one whole record is refused before out is touched.
    if (record.size() != LedgerRecord::Size)
        return false;
    const qsizetype start = out.size();
    // Writing goes through a raw pointer that is never bounds-checked, so room for the longest
    // output is made first: JsonRoom bytes for each record byte, covering a fully escaped text,
    // plus 1024 bytes for keys and punctuation. The buffer is cut back at the end.
    out.resize(start + qsizetype(Cp932Table::JsonRoom) * LedgerRecord::Size + 1024);
    char* w = writeBytes("  {\n", out.data() + start);
    for (std::size_t i = 0; i < LedgerFields.size(); ++i) {
        const LedgerField& field = LedgerFields[i];
        const std::string_view key = arrayName(field);
        const bool inArray = key.size() != field.name.size();
        // An item opens its array when the one before it has another array name: Devision(0) opens
        // the array, Devision(1) adds ", " and Devision(2) closes it with ']'.
        const bool opensArray = inArray && (i == 0 || arrayName(LedgerFields[i - 1]) != key);
        const bool closesArray =
            inArray && (i + 1 == LedgerFields.size() || arrayName(LedgerFields[i + 1]) != key);
        if (!inArray || opensArray) {
            // A comma goes before every member but the first, as the join in record() does.
            if (i > 0)
                w = writeBytes(",\n", w);
            w = writeBytes("    \"", w);
            w = writeBytes(QByteArrayView(key.data(), qsizetype(key.size())), w);
            w = writeBytes(inArray ? "\": [" : "\": ", w);
        } else {
            w = writeBytes(", ", w);
        }
        const char* at = record.data() + field.offset;
        if (field.kind == LedgerField::Kind::Text) {
            *w++ = '"';
            w = table.writeJson(QByteArrayView(at, field.size), w);
            // A null result means a byte must go through the converter; out goes back to its
            // earlier size so the caller can fall back to record().
            if (w == nullptr) {
                out.resize(start);
                return false;
            }
            *w++ = '"';
        } else if (field.kind == LedgerField::Kind::Number32) {
            // Number32 fields are read as signed 32-bit little-endian, and every other non-text
            // field as 16-bit.
            w = writeDecimal(qFromLittleEndian<qint32>(at), w);
        } else {
            w = writeDecimal(qFromLittleEndian<qint16>(at), w);
        }
        if (closesArray)
            *w++ = ']';
    }
    w = writeBytes("\n  }", w);
    // Shrinks the reserved room to the bytes actually written.
    out.resize(w - out.data());
    return true;
}

} // namespace LedgerJson
