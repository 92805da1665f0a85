#pragma once

#include "core/ledger/LedgerMoves.h"
#include "core/ledger/ListRows.h"
#include "core/ledger/ViewMode.h"
#include "core/maintenance/ReferenceBounds.h"
#include "core/office/Period.h"
#include "core/search/SearchConditions.h"
#include "core/store/DataFolder.h"
#include "core/store/LedgerStore.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// What the ledger window shows, in one place: which file (the view), how many records the window
// counts in it, the list of those records over the file's bytes, the row the cursor is on, the
// record the entry panel shows, and what the window read of the current period (the store's read
// mark) for the checks before a write. Deletion flags, reference numbers, the bounds and the
// moves are read from here, never from the texts of the list. It reads nothing itself: the window
// reads through the store and hands the bytes over.
//
// Row n of the list is record n of the file, unless 絞込 sifts the list: then the rows are the
// records that meet its conditions, in record order, and recordAt() names each row's record.
// The count can run ahead of the list: 新規 and 登録 count the data file again without listing
// it, until 表示 lists it anew.
class ShownLedger final {
public:
    // The record the panel shows, so an amendment writes that record and no other, and only
    // while the file still holds it as it was read.
    struct Record final {
        bool valid = false;
        ViewMode view = ViewMode::DataView;
        QString path;
        qint32 number = 0;
        QByteArray bytes;
    };

    explicit ShownLedger(DataFolder folder);

    // Which file is shown.
    ViewMode view() const { return m_view; }
    void setView(ViewMode view) { m_view = view; }
    // The year file the year-file view shows; it stays chosen when the window goes back.
    const QString& yearFile() const { return m_yearFile; }
    void setYearFile(const QString& path) { m_yearFile = path; }
    // The view in the store's terms.
    LedgerView ledgerView() const;
    // The path of the file the view shows.
    QString path() const;
    // What the file is called in the names proposed for its exports: the period's year
    // (令和7年度), a year file's own name, or 全期間; empty when there is nothing to say.
    QString label(const Period& period) const;

    // The records the window counts in the shown file.
    qint32 count() const { return m_count; }
    // Counted again; the list stays as it was until it is filled.
    void setCount(qint32 count) { m_count = count; }
    // The list now holds these whole records of the shown file, from record 1 on; nothing when
    // they could not be read. A filter sifts them at once.
    void fill(QByteArray records);
    // The rows of the list for the grid, which makes its texts from them when a row is shown:
    // every record, or those the filter lets through.
    std::shared_ptr<const ListRows> rows() const { return m_rows; }
    // Every record the list was filled with, whatever the filter lets through.
    const QByteArray& listedBytes() const { return m_all->bytes(); }

    // 絞込: from now on the list shows only the records that meet the conditions (their
    // problem() is the caller's to check first), the records already listed sifted at once;
    // nothing shows every record again. It stays through every fill, whichever file is shown.
    void setFilter(std::optional<SearchConditions> conditions);
    const std::optional<SearchConditions>& filter() const { return m_filter; }
    bool isFiltered() const { return m_filter.has_value(); }
    // Whether deleted records are rows of their own to be seen: a filter that includes them.
    // Otherwise a deleted record's row is hidden, or not in a sifted list at all.
    bool showsDeletedRows() const { return m_filter && m_filter->includeDeleted; }
    // The record number of a row of the list; 0 outside it.
    qint32 recordAt(qint32 row) const;
    // The row of the list that shows a record; nothing when none does.
    std::optional<qint32> rowOf(qint32 record) const;
    // The record numbers of the rows, in order; 1 to the rows when the list is not sifted.
    QList<qint32> shownRecords() const;
    // "絞込中：12件／全 340件" while filtered: the rows found, and the records the search looked
    // among (the live ones, or all with deleted ones included); empty otherwise.
    QString filterSummary() const;
    // The rows that are both counted and listed; of a sifted list, those whose records are
    // counted.
    qint32 listedRows() const;
    // The deletion flag of a listed row; nothing outside the list.
    std::optional<qint16> deletedFlag(qint32 row) const;
    bool isDeleted(qint32 row) const { return deletedFlag(row) == 1; }
    // The texts of the list as the grid shows them: the header row, then each row that is both
    // counted and listed.
    QList<QStringList> listTexts() const;
    // The bytes of a row that is counted and listed; empty otherwise.
    QByteArrayView listedRecord(qint32 row) const;
    // The reference numbers of the first and the last row, while the list holds every record
    // counted; nothing otherwise.
    std::optional<ReferenceBounds> bounds() const;
    // Whether the list was filled from the data file with as many records as these, and they
    // are not the ones it holds: records written over in place keep the file and its length.
    bool listedDataDiffers(const QByteArray& records) const;

    // The row of the cursor, the record the panel shows (0 when there is none).
    qint32 current() const { return m_current; }
    void setCurrent(qint32 row) { m_current = row; }
    // The first live row among the first six; the first row of a sifted list, whose every row
    // is one to stop at.
    std::optional<qint32> firstLive() const;
    // Where a move from the cursor's row goes.
    LedgerMoves::Step step(LedgerMoves::Move move) const;

    // The record the panel shows.
    const Record& record() const { return m_record; }
    // Record number of the shown file, as just read, is on the panel.
    void showRecord(qint32 number, QByteArray bytes);
    // The panel shows no record of a file.
    void forgetRecord() { m_record = Record(); }
    // The shown record as an amendment just wrote it, and the current period as it left it.
    void recordWritten(QByteArray bytes, ReadMark mark);
    // The shown record as a deletion wrote it: its deletion flag 1.
    void recordDeleted(ReadMark mark);

    // What the window read of the current period when it counted it; empty when it could not
    // say, and then nothing is compared.
    const ReadMark& dataMark() const { return m_dataMark; }
    void setDataMark(ReadMark mark) { m_dataMark = std::move(mark); }
    // The same, for a write over the record the panel shows, as the panel read it.
    ReadMark shownRecordMark() const
    {
        return m_dataMark.withRecord(m_record.number, m_record.bytes);
    }
    // A registration wrote bytes as written's record of the current period and of the history.
    // The panel shows it; the period is one record longer by the window's own doing. The count
    // and the cursor take the history's number, as they always have, until 表示 counts the
    // current period again.
    void registered(const LedgerStore::Written& written, const QByteArray& bytes);

private:
    LedgerMoves::Flag flags() const;
    // The rows of the list made again from the listed records and the filter.
    void sift();
    // The rows the moves go through: the count, or the sifted rows.
    qint32 moveRows() const;

    DataFolder m_folder;
    ViewMode m_view = ViewMode::DataView;
    QString m_yearFile;
    qint32 m_count = 0;
    std::shared_ptr<const ListRows> m_all;  // every listed record
    std::shared_ptr<const ListRows> m_rows; // the rows shown: m_all, or the records sifted out
    std::optional<SearchConditions> m_filter;
    QList<qint32> m_numbers; // the record number of each sifted row
    qint32 m_searched = 0;   // the listed records a filter looks among
    bool m_listsData = false;
    qint32 m_current = 0;
    Record m_record;
    ReadMark m_dataMark;
};
