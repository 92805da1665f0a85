/*
 * Tries raw ledger records against search conditions without decoding whole records. The
 * constructor copies the numeric conditions and turns each set text condition into a TextCheck,
 * which holds the field's offset and size and its folded key. matches reads the stored 16-bit
 * numbers in place and runs the text checks only after every number test has held. textHolds folds
 * a field through the shared FieldFolder into m_folded. collect walks a buffer one record at a
 * time, and matchingRecords is collect over a whole file. The folder and m_folded change on each
 * call, so matches is not const.
 */
#include "core/search/RecordMatcher.h"

#include "core/store/LedgerRecord.h"

#include <QtEndian>

#include <algorithm>

namespace {

// Byte offsets within a record, looked up by field name at compile time.
constexpr int DeletedAt = ledgerField("Deleted").offset;
// The first of three adjacent 16-bit 業務区分 words; matches reads kind i at DevisionAt + 2 * i.
constexpr int DevisionAt = ledgerField("Devision(0)").offset;
constexpr int IsCorporationAt = ledgerField("IsCorporation").offset;
constexpr int WorkYearAt = ledgerField("WorkYear").offset;
constexpr int DoneYearAt = ledgerField("DoneYear").offset;
constexpr int DoneMonthAt = ledgerField("DoneMonth").offset;
constexpr int DoneDayAt = ledgerField("DoneDay").offset;
constexpr int AppendLetterAt = ledgerField("AppendLetter").offset;

// Record numbers are little-endian 16-bit, read unaligned from any offset.
qint16 get16(const char* record, int at)
{
    return qFromLittleEndian<qint16>(record + at);
}

bool onlySpaces(const char* at, int size)
{
    return std::all_of(at, at + size, [](char byte) { return byte == ' '; });
}

} // namespace

RecordMatcher::RecordMatcher(const SearchConditions& conditions)
    : m_includeDeleted(conditions.includeDeleted), m_devision(conditions.devision),
      m_clientKind(conditions.clientKind), m_attachment(conditions.attachment),
      m_yearFrom(conditions.yearFrom), m_yearTo(conditions.yearTo), m_doneFrom(conditions.doneFrom),
      m_doneTo(conditions.doneTo)
{
    // The name first: it is the condition most searches have and the one that holds least.
    const std::array<std::pair<const TextCondition*, const LedgerField*>, 5> texts{{
        {&conditions.client, &ledgerField("EntrustName")},
        {&conditions.charge, &ledgerField("ChargeName")},
        {&conditions.contents, &ledgerField("WorkContents")},
        {&conditions.disposal, &ledgerField("WorkDisposal")},
        {&conditions.address, &ledgerField("EntrustAddr")},
    }};
    for (const auto& [condition, field] : texts) {
        if (!condition->isSet())
            continue;
        // A blank check keeps an empty key, since it asks only whether the field folds to nothing.
        TextCheck check;
        check.offset = field->offset;
        check.size = field->size;
        check.blank = condition->blank;
        if (!check.blank) {
            // Typed text goes through the same search key the fields fold to, so typed やまだ finds a
            // field holding ヤマダ.
            const QString key = TextFolding::searchKey(condition->text);
            check.key.assign(reinterpret_cast<const char16_t*>(key.utf16()),
                             std::size_t(key.size()));
        }
        m_texts.push_back(std::move(check));
    }
}

bool RecordMatcher::textHolds(const TextCheck& check, const char* record)
{
    const char* field = record + check.offset;
    // A field of pad spaces alone is blank without being decoded.
    if (onlySpaces(field, check.size))
        return check.blank;
    // fold clears m_folded first, so the buffer's room is reused from field to field.
    m_folder.fold(QByteArrayView(field, check.size), m_folded);
    // A field that is not all spaces can still fold to nothing, for example one holding only line
    // breaks, and it then counts as blank.
    if (check.blank)
        return m_folded.empty();
    return m_folded.find(check.key) != std::u16string::npos;
}

bool RecordMatcher::matches(QByteArrayView bytes)
{
    if (bytes.size() != LedgerRecord::Size)
        return false;
    const char* r = bytes.data();
    if (!m_includeDeleted && get16(r, DeletedAt) != 0)
        return false;
    // Each ticked kind needs a nonzero word; an unticked kind asks nothing.
    for (std::size_t i = 0; i < m_devision.size(); ++i) {
        if (m_devision[i] && get16(r, DevisionAt + 2 * int(i)) == 0)
            return false;
    }
    if (m_clientKind != SearchConditions::ClientKind::Any) {
        // Only the exact Selected value counts as 法人; any other value is 個人.
        const bool corporation = get16(r, IsCorporationAt) == LedgerRecord::Selected;
        if (corporation != (m_clientKind == SearchConditions::ClientKind::Corporation))
            return false;
    }
    if (m_attachment != SearchConditions::Attachment::Any) {
        const bool attached = get16(r, AppendLetterAt) == LedgerRecord::Selected;
        if (attached != (m_attachment == SearchConditions::Attachment::Attached))
            return false;
    }
    // An impossible year fails as soon as either end is set: year 0 with only yearTo 5 is not
    // found, though 0 < 5.
    if (m_yearFrom || m_yearTo) {
        const qint16 year = get16(r, WorkYearAt);
        if (!Era::isPossibleYear(year) || (m_yearFrom && year < *m_yearFrom) ||
            (m_yearTo && year > *m_yearTo))
            return false;
    }
    if (m_doneFrom || m_doneTo) {
        // StoredDate compares year, then month, then day, so 30.4.1 comes before 30.12.1.
        const StoredDate done{get16(r, DoneYearAt), get16(r, DoneMonthAt), get16(r, DoneDayAt)};
        if (!done.isPossible() || (m_doneFrom && done < *m_doneFrom) ||
            (m_doneTo && done > *m_doneTo))
            return false;
    }
    // Text checks run last and in the constructor's order, so the name is decoded first.
    for (const TextCheck& check : m_texts) {
        if (!textHolds(check, r))
            return false;
    }
    return true;
}

void RecordMatcher::collect(QByteArrayView records, qint32 first, QList<qint32>& numbers)
{
    // Integer division drops a cut-off tail; a buffer of two and a half records gives whole = 2.
    const qsizetype whole = records.size() / LedgerRecord::Size;
    for (qsizetype i = 0; i < whole; ++i) {
        // A number is first plus its index: with first = 101, the third record is 103.
        if (matches(records.sliced(i * LedgerRecord::Size, LedgerRecord::Size)))
            numbers.append(first + qint32(i));
    }
}

QList<qint32> RecordMatcher::matchingRecords(QByteArrayView fileBytes)
{
    QList<qint32> numbers;
    collect(fileBytes, 1, numbers);
    return numbers;
}
