/*
 * Keeps the ledger window's picture of the shown file. The view mode picks the file path, the
 * store view and the export label. fill() swaps in a new shared ListRows over the file's bytes,
 * and the row queries turn the window's rows, counted from 1, into the list's records, counted
 * from 0. The count and the list are kept apart, so listedRows() takes the smaller of the two and
 * bounds() answers only when they agree. The moves read deletion flags through deletedFlag(), and
 * the show, write and delete calls keep the panel's record and the read mark in step with the
 * store.
 */
#include "core/ledger/ShownLedger.h"

#include "core/ledger/ListTexts.h"
#include "core/maintenance/SavePath.h"
#include "core/store/LedgerRecord.h"

#include <QFileInfo>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

// Starts with an empty list rather than a null pointer, so the row queries can read
// m_rows->count() before the first fill.
ShownLedger::ShownLedger(DataFolder folder)
    : m_folder(std::move(folder)), m_rows(std::make_shared<const ListRows>(QByteArray()))
{}

LedgerView ShownLedger::ledgerView() const
{
    // AllPeriodsView and any other value fall through to the backup file's case, as ViewMode reads
    // the backup file for every value but 1 and 2.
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
    // Only a non-empty list of the data file counts as listing data, so listedDataDiffers() never
    // compares a year file, the backup or a failed read.
    m_listsData = m_view == ViewMode::DataView && !records.isEmpty();
    // A new ListRows replaces the old one rather than changing it, so a grid still holding the
    // previous shared pointer keeps its own bytes.
    m_rows = std::make_shared<const ListRows>(std::move(records));
}

qint32 ShownLedger::listedRows() const
{
    // Example: a count of 12 after 登録 with 10 records listed gives 10 rows; a negative count gives
    // 0.
    return std::max<qint32>(0, std::min<qint32>(m_count, m_rows->count()));
}

std::optional<qint16> ShownLedger::deletedFlag(qint32 row) const
{
    // Row 1 of the window is record 0 of ListRows.
    if (row < 1 || row > m_rows->count())
        return std::nullopt;
    return m_rows->deleted(row - 1);
}

QList<QStringList> ShownLedger::listTexts() const
{
    // The header goes first, so texts[n] is row n, the layout CsvExport::build expects.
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
    // Checked against listedRows(), so a row that is listed but no longer counted gives no bytes.
    if (row < 1 || row > listedRows())
        return {};
    return m_rows->record(row - 1);
}

std::optional<ReferenceBounds> ShownLedger::bounds() const
{
    // When the count differs from the list, the first and last listed numbers would not bound the
    // counted records, so none are given.
    if (m_count < 1 || m_rows->count() != m_count)
        return std::nullopt;
    return ReferenceBounds{m_rows->turnNum(0), m_rows->turnNum(m_count - 1)};
}

bool ShownLedger::listedDataDiffers(const QByteArray& records) const
{
    // Example: 340 records of 296 bytes give a count of 340. Equal counts with different bytes
    // mean a record changed in place since the list was filled.
    return m_listsData && m_count == qint32(records.size() / LedgerRecord::Size) &&
           m_rows->bytes() != records;
}

LedgerMoves::Flag ShownLedger::flags() const
{
    // The lambda captures this, so the flag function is usable only while this object lives, and
    // it reads the list as it is when called.
    return [this](qint32 row) {
        return deletedFlag(row);
    };
}

std::optional<qint32> ShownLedger::firstLive() const
{
    return LedgerMoves::firstLive(m_count, flags());
}

LedgerMoves::Step ShownLedger::step(LedgerMoves::Move move) const
{
    return LedgerMoves::step(move, m_current, m_count, flags());
}

void ShownLedger::showRecord(qint32 number, QByteArray bytes)
{
    // The path is taken now, so the record stays tied to the file it was read from even after the
    // view changes.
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
    // The flag is a 16-bit field; the bytes 1 then 0 are its little-endian value 1. A panel record
    // of any other size is left as it is.
    constexpr qsizetype flag = ledgerField("Deleted").offset;
    if (m_record.bytes.size() == LedgerRecord::Size) {
        m_record.bytes[flag] = 1;
        m_record.bytes[flag + 1] = 0;
    }
}

void ShownLedger::registered(const LedgerStore::Written& written, const QByteArray& bytes)
{
    m_dataMark = written.mark;
    // The count and the cursor take the history's record number, while the panel's record keeps
    // the data file's number.
    m_count = written.backupRecord;
    m_current = written.backupRecord;
    m_record = Record{true, ViewMode::DataView, m_folder.dataFile(), written.dataRecord, bytes};
}
