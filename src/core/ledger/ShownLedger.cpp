#include "core/ledger/ShownLedger.h"

#include "core/ledger/ListTexts.h"
#include "core/maintenance/SavePath.h"
#include "core/search/RecordMatcher.h"
#include "core/store/LedgerRecord.h"

#include <QFileInfo>

#include <algorithm>
#include <numeric>

using namespace Qt::Literals::StringLiterals;

ShownLedger::ShownLedger(DataFolder folder)
    : m_folder(std::move(folder)), m_all(std::make_shared<const ListRows>(QByteArray())),
      m_rows(m_all)
{}

LedgerView ShownLedger::ledgerView() const
{
    switch (m_view) {
    case ViewMode::DataView:
        return LedgerView::current();
    case ViewMode::YearFileView:
        return LedgerView::closedYear(m_yearFile);
    case ViewMode::AllPeriodsView:
        break;
    }
    return LedgerView::history();
}

QString ShownLedger::path() const
{
    switch (m_view) {
    case ViewMode::DataView:
        return m_folder.dataFile();
    case ViewMode::YearFileView:
        return m_yearFile;
    case ViewMode::AllPeriodsView:
        break;
    }
    return m_folder.backupFile();
}

QString ShownLedger::label(const Period& period) const
{
    switch (m_view) {
    case ViewMode::DataView:
        return SavePath::yearLabel(period);
    case ViewMode::YearFileView:
        return QFileInfo(m_yearFile).completeBaseName();
    case ViewMode::AllPeriodsView:
        break;
    }
    return u"全期間"_s;
}

void ShownLedger::fill(QByteArray records)
{
    m_listsData = m_view == ViewMode::DataView && !records.isEmpty();
    m_all = std::make_shared<const ListRows>(std::move(records));
    sift();
}

void ShownLedger::setFilter(std::optional<SearchConditions> conditions)
{
    m_filter = std::move(conditions);
    sift();
}

void ShownLedger::sift()
{
    m_numbers.clear();
    m_searched = 0;
    if (!m_filter) {
        m_rows = m_all;
        return;
    }
    // The bytes already read are sifted; the file is not read again.
    RecordMatcher matcher(*m_filter);
    m_numbers = matcher.matchingRecords(m_all->bytes());
    for (int i = 0; i < m_all->count(); ++i) {
        if (m_filter->includeDeleted || m_all->deleted(i) == 0)
            ++m_searched;
    }
    QByteArray rows;
    rows.reserve(m_numbers.size() * LedgerRecord::Size);
    for (const qint32 number : std::as_const(m_numbers))
        rows += m_all->record(number - 1);
    m_rows = std::make_shared<const ListRows>(std::move(rows));
}

qint32 ShownLedger::listedRows() const
{
    const qint32 listed = std::max<qint32>(0, std::min<qint32>(m_count, m_all->count()));
    if (!m_filter)
        return listed;
    // The sifted records among those counted.
    return qint32(std::upper_bound(m_numbers.cbegin(), m_numbers.cend(), listed) -
                  m_numbers.cbegin());
}

qint32 ShownLedger::recordAt(qint32 row) const
{
    if (m_filter)
        return row >= 1 && row <= listedRows() ? m_numbers.at(row - 1) : 0;
    return row >= 1 && row <= m_count ? row : 0;
}

std::optional<qint32> ShownLedger::rowOf(qint32 record) const
{
    if (!m_filter) {
        if (record < 1 || record > m_count)
            return std::nullopt;
        return record;
    }
    const auto end = m_numbers.cbegin() + listedRows();
    const auto found = std::lower_bound(m_numbers.cbegin(), end, record);
    if (found == end || *found != record)
        return std::nullopt;
    return qint32(found - m_numbers.cbegin()) + 1;
}

QList<qint32> ShownLedger::shownRecords() const
{
    const qint32 rows = listedRows();
    if (m_filter)
        return m_numbers.first(rows);
    QList<qint32> numbers(rows);
    std::iota(numbers.begin(), numbers.end(), 1);
    return numbers;
}

QString ShownLedger::filterSummary() const
{
    if (!m_filter)
        return QString();
    return u"絞込中：%1件／全 %2件"_s.arg(listedRows()).arg(m_searched);
}

std::optional<qint16> ShownLedger::deletedFlag(qint32 row) const
{
    if (row < 1 || row > m_rows->count())
        return std::nullopt;
    return m_rows->deleted(row - 1);
}

QList<QStringList> ShownLedger::listTexts() const
{
    const qint32 rows = listedRows();
    QList<QStringList> texts;
    texts.reserve(rows + 1);
    texts << ListTexts::headerTexts();
    for (qint32 row = 1; row <= rows; ++row)
        texts << m_rows->rowTexts(row - 1);
    return texts;
}

QByteArrayView ShownLedger::listedRecord(qint32 row) const
{
    if (row < 1 || row > listedRows())
        return {};
    return m_rows->record(row - 1);
}

std::optional<ReferenceBounds> ShownLedger::bounds() const
{
    // A sifted list's rows do not run through the reference numbers.
    if (m_filter || m_count < 1 || m_all->count() != m_count)
        return std::nullopt;
    return ReferenceBounds{m_all->turnNum(0), m_all->turnNum(m_count - 1)};
}

bool ShownLedger::listedDataDiffers(const QByteArray& records) const
{
    return m_listsData && m_count == qint32(records.size() / LedgerRecord::Size) &&
           m_all->bytes() != records;
}

LedgerMoves::Flag ShownLedger::flags() const
{
    // The rows of a sifted list are the records the user asked for, deleted ones too when asked
    // for: the moves stop at every one of them.
    if (m_filter) {
        return [this](qint32 row) -> std::optional<qint16> {
            if (row < 1 || row > listedRows())
                return std::nullopt;
            return qint16(0);
        };
    }
    return [this](qint32 row) {
        return deletedFlag(row);
    };
}

qint32 ShownLedger::moveRows() const
{
    return m_filter ? listedRows() : m_count;
}

std::optional<qint32> ShownLedger::firstLive() const
{
    return LedgerMoves::firstLive(moveRows(), flags());
}

LedgerMoves::Step ShownLedger::step(LedgerMoves::Move move) const
{
    return LedgerMoves::step(move, m_current, moveRows(), flags());
}

void ShownLedger::showRecord(qint32 number, QByteArray bytes)
{
    m_record = Record{true, m_view, path(), number, std::move(bytes)};
}

void ShownLedger::recordWritten(QByteArray bytes, ReadMark mark)
{
    m_record.bytes = std::move(bytes);
    m_dataMark = std::move(mark);
}

void ShownLedger::recordDeleted(ReadMark mark)
{
    m_dataMark = std::move(mark);
    constexpr qsizetype flag = ledgerField("Deleted").offset;
    if (m_record.bytes.size() == LedgerRecord::Size) {
        m_record.bytes[flag] = 1;
        m_record.bytes[flag + 1] = 0;
    }
}

void ShownLedger::registered(const LedgerStore::Written& written, const QByteArray& bytes)
{
    m_dataMark = written.mark;
    m_count = written.backupRecord;
    m_current = written.backupRecord;
    m_record = Record{true, ViewMode::DataView, m_folder.dataFile(), written.dataRecord, bytes};
}
