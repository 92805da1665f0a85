/*
 * Writes a record's list row straight from its bytes, as a CSV line or a JSON array. The
 * constructor takes every fixed text from ListTexts once, encoded for the chosen format. append
 * reads numbers at fixed offsets, picks fixed texts by the record's flags and hands the text
 * fields to Cp932Table. It restores out and returns false whenever the table cannot pass a field
 * on. writeDecimal and writeBytes write at a raw pointer and return its new end, so append must
 * make all the room it needs before it starts writing.
 */
#include "core/maintenance/ListRowBytes.h"

#include "core/ledger/ListTexts.h"
#include "core/store/Cp932.h"
#include "core/store/LedgerRecord.h"

#include <QtEndian>

#include <charconv>
#include <cstring>

using namespace Qt::Literals::StringLiterals;

namespace {

// The offsets are looked up by field name at compile time.
constexpr int TurnNumAt = ledgerField("TurnNum").offset;
constexpr int DeletedAt = ledgerField("Deleted").offset;
constexpr int DevisionAt = ledgerField("Devision(0)").offset;
constexpr int IsCorporationAt = ledgerField("IsCorporation").offset;
constexpr int WorkYearAt = ledgerField("WorkYear").offset;
constexpr int WorkMonthAt = ledgerField("WorkMonth").offset;
constexpr int DoneYearAt = ledgerField("DoneYear").offset;
constexpr int AppendLetterAt = ledgerField("AppendLetter").offset;
constexpr int ProxyYearAt = ledgerField("ProxyYear").offset;
constexpr int ChargeAt = ledgerField("Charge(0)").offset;

qint16 get16(const char* record, int at)
{
    return qFromLittleEndian<qint16>(record + at);
}

} // namespace

char* writeDecimal(qint32 value, char* out)
{
    // Eleven bytes hold the longest qint32, "-2147483648"; to_chars writes no terminator.
    return std::to_chars(out, out + 11, value).ptr;
}

char* writeBytes(QByteArrayView bytes, char* out)
{
    // An empty text (no work category ticked) may have no data at all, and memcpy must not be
    // handed a null pointer even for no bytes.
    if (bytes.isEmpty())
        return out;
    std::memcpy(out, bytes.data(), std::size_t(bytes.size()));
    return out + bytes.size();
}

ListRowBytes::ListRowBytes(Format format) : m_format(format)
{
    const auto encoded = [format](const QString& text) {
        // JSON texts are UTF-8 and CSV texts are code page 932.
        return format == Format::Json ? text.toUtf8() : Cp932::encode(text).value();
    };
    // The index's bits are the three ticks: bit 0 the first, bit 1 the second, bit 2 the third; 5
    // means the first and the third are ticked.
    for (int bits = 0; bits < 8; ++bits)
        m_texts.devision[std::size_t(bits)] =
            encoded(ListTexts::DevisionText(bits & 1, (bits >> 1) & 1, (bits >> 2) & 1));

    // Every choice of the list's texts from one record that makes each one way and another
    // that makes each the other way.
    LedgerRecord chosen;
    // One record with each choice selected and a default record with none together give both texts
    // of every two-way column.
    chosen.IsCorporation = LedgerRecord::Selected;
    chosen.AppendLetter = LedgerRecord::Selected;
    chosen.Charge[0] = LedgerRecord::Selected;
    const QStringList yes = ListTexts::rowTexts(chosen);
    const QStringList no = ListTexts::rowTexts(LedgerRecord());
    m_texts.corporation = encoded(yes.at(ListTexts::CorporationColumn));
    m_texts.individual = encoded(no.at(ListTexts::CorporationColumn));
    m_texts.appended = encoded(yes.at(ListTexts::AppendLetterColumn));
    m_texts.notAppended = encoded(no.at(ListTexts::AppendLetterColumn));
    m_texts.member = encoded(yes.at(ListTexts::ChargeColumn));
    m_texts.assistant = encoded(no.at(ListTexts::ChargeColumn));
    // A date of zeros reads 平成0年0月0日: the words between the numbers.
    const QStringList words = no.at(ListTexts::DoneDateColumn).split(u'0');
    m_texts.era = encoded(words.value(0));
    m_texts.year = encoded(words.value(1));
    m_texts.month = encoded(words.value(2));
    m_texts.day = encoded(words.value(3));
}

char* ListRowBytes::openCell(char* out, bool first) const
{
    // The separator is "," for CSV and ", " for JSON, the latter matching LedgerJson::row.
    if (!first) {
        *out++ = ',';
        if (m_format == Format::Json)
            *out++ = ' ';
    }
    *out++ = '"';
    return out;
}

// at names the year; the month is at +2 and the day at +4, each a 16-bit number.
char* ListRowBytes::writeDate(char* out, const char* record, int at) const
{
    out = writeBytes(m_texts.era, out);
    out = writeDecimal(get16(record, at), out);
    out = writeBytes(m_texts.year, out);
    out = writeDecimal(get16(record, at + 2), out);
    out = writeBytes(m_texts.month, out);
    out = writeDecimal(get16(record, at + 4), out);
    return writeBytes(m_texts.day, out);
}

bool ListRowBytes::append(QByteArrayView record, QByteArray& out)
{
    if (record.size() != LedgerRecord::Size)
        return false;
    const char* r = record.data();
    const qint16 deleted = get16(r, DeletedAt);
    // A deleted record writes nothing but still counts as done, so the caller does not fall back
    // for it.
    if (m_format == Format::CsvLiveOnly && deleted != 0)
        return true;
    const bool json = m_format == Format::Json;

    // Room for the longest row: every text byte grown to a JSON escape, and the fixed texts.
    const qsizetype start = out.size();
    // The same worst-case room as LedgerJson::appendRecord: every text byte escaped, plus 1024
    // bytes for the fixed texts.
    out.resize(start + qsizetype(Cp932Table::JsonRoom) * LedgerRecord::Size + 1024);
    char* w = out.data() + start;
    // A text field as it lies, and the cell that is one; false when the converter must decide.
    const auto text = [&](const LedgerField& field) {
        const QByteArrayView bytes(r + field.offset, field.size);
        // The writers return null when the converter must decide; w is then unusable, so every
        // caller must stop at once and fail.
        w = json ? m_table.writeJson(bytes, w) : m_table.writeCsv(bytes, w);
        return w != nullptr;
    };
    const auto textCell = [&](const LedgerField& field) {
        w = openCell(w, false);
        if (!text(field))
            return false;
        *w++ = '"';
        return true;
    };
    // Restores out to its size before the call, so a partial row never stays behind.
    const auto fail = [&] {
        out.resize(start);
        return false;
    };

    if (json)
        *w++ = '[';
    w = openCell(w, true);
    // The reference number is written as a 32-bit value, unlike the 16-bit values after it.
    w = writeDecimal(qFromLittleEndian<qint32>(r + TurnNumAt), w);
    *w++ = '"';
    if (m_format != Format::CsvLiveOnly) {
        w = openCell(w, false);
        w = writeDecimal(deleted, w);
        *w++ = '"';
    }
    w = openCell(w, false);
    // Any nonzero value counts as ticked.
    const int ticks = (get16(r, DevisionAt) != 0 ? 1 : 0) |
                      (get16(r, DevisionAt + 2) != 0 ? 2 : 0) |
                      (get16(r, DevisionAt + 4) != 0 ? 4 : 0);
    w = writeBytes(m_texts.devision[std::size_t(ticks)], w);
    *w++ = '"';
    // Only Selected counts as a corporation, and every other value gives the individual text; the
    // same flag decides whether the month is written.
    const bool corporation = get16(r, IsCorporationAt) == LedgerRecord::Selected;
    w = openCell(w, false);
    w = writeBytes(corporation ? m_texts.corporation : m_texts.individual, w);
    *w++ = '"';
    if (!textCell(ledgerField("EntrustAddr")))
        return fail();
    if (!textCell(ledgerField("EntrustName")))
        return fail();
    // The work period: the month only for a corporation, the unit with its pad spaces.
    w = openCell(w, false);
    w = writeBytes(m_texts.era, w);
    w = writeDecimal(get16(r, WorkYearAt), w);
    if (corporation) {
        w = writeBytes(m_texts.year, w);
        w = writeDecimal(get16(r, WorkMonthAt), w);
    }
    // The unit text goes inside the work-period cell, so it opens no cell of its own.
    if (!text(ledgerField("WorkYearUnit")))
        return fail();
    *w++ = '"';
    if (!textCell(ledgerField("WorkContents")))
        return fail();
    if (!textCell(ledgerField("WorkDisposal")))
        return fail();
    w = openCell(w, false);
    w = writeDate(w, r, DoneYearAt);
    *w++ = '"';
    w = openCell(w, false);
    w = writeBytes(get16(r, AppendLetterAt) == LedgerRecord::Selected ? m_texts.appended
                                                                      : m_texts.notAppended,
                   w);
    *w++ = '"';
    w = openCell(w, false);
    // A proxy year of zero leaves the cell as an empty "".
    if (get16(r, ProxyYearAt) != 0)
        w = writeDate(w, r, ProxyYearAt);
    *w++ = '"';
    w = openCell(w, false);
    w = writeBytes(
        get16(r, ChargeAt) == LedgerRecord::Selected ? m_texts.member : m_texts.assistant, w);
    *w++ = '"';
    if (!textCell(ledgerField("ChargeName")))
        return fail();
    if (!textCell(ledgerField("Remarks")))
        return fail();
    // JSON closes the array with no line end; a CSV line ends in CR LF.
    if (json) {
        *w++ = ']';
    } else {
        *w++ = '\r';
        *w++ = '\n';
    }
    out.resize(w - out.data());
    return true;
}
