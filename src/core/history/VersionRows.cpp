/*
 * Turns change entries into the history window's rows, headers and caption texts. Each row starts
 * with six columns about the entry, followed by the record's list columns from ListTexts, with
 * trailing pad removed. changedFields supplies the touched fields, and columnOfField maps them
 * onto window columns, so several fields can mark one cell. The record shown is the entry's after
 * bytes, or its before bytes when there is no after.
 */
#include "core/history/VersionRows.h"

#include "core/history/RecordHistory.h"
#include "core/ledger/ListTexts.h"
#include "core/store/LedgerRecord.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <cstdlib>

using namespace Qt::Literals::StringLiterals;

namespace {

// Pad spaces stay in the list, where columns line up; here they only widen the cells.
QString withoutPad(QString text)
{
    // Only trailing ASCII and ideographic spaces are removed; leading spaces stay.
    qsizetype end = text.size();
    while (end > 0 && (text.at(end - 1) == u' ' || text.at(end - 1) == u'\u3000'))
        --end;
    text.truncate(end);
    return text;
}

QString lateText(const ChangeEntry& entry)
{
    // InTime and None both leave the cell empty, so only late and undated entries stand out.
    switch (entry.timeliness) {
    case ChangeEntry::Timeliness::Late:
        return u"遅延"_s;
    case ChangeEntry::Timeliness::NoDate:
        return u"日付なし"_s;
    case ChangeEntry::Timeliness::InTime:
    case ChangeEntry::Timeliness::None:
        break;
    }
    return QString();
}

} // namespace

namespace VersionRows {

QStringList headerTexts()
{
    QStringList texts{u"日時"_s,   u"種類"_s,           u"遅延"_s,
                      u"利用者"_s, u"コンピューター"_s, u"変更した項目"_s};
    // The record headers are the list's own, except that its hidden deletion column is given the
    // caption 削除.
    QStringList record = ListTexts::headerTexts();
    record[ListTexts::DeletedColumn] = u"削除"_s;
    for (const QString& text : record)
        texts << text.trimmed();
    return texts;
}

int columnCount()
{
    return int(FirstRecordColumn) + int(ListTexts::ColumnCount);
}

QString timeText(const ChangeEntry& entry)
{
    // The offset is added to the UTC milliseconds and the result is formatted as UTC, which yields
    // the clock time of the computer that made the entry, not of this one.
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(
        entry.utcMilliseconds + qint64(entry.offsetSeconds) * 1000, QTimeZone::utc());
    // The sign is written on its own and the magnitude is split into hours and minutes. For
    // example, 32400 seconds gives 540 minutes and "+09:00", while -18000 gives "-05:00".
    const int minutes = std::abs(entry.offsetSeconds) / 60;
    return local.toString(u"yyyy/MM/dd HH:mm:ss "_s) + (entry.offsetSeconds < 0 ? u'-' : u'+') +
           u"%1:%2"_s.arg(minutes / 60, 2, 10, QChar(u'0')).arg(minutes % 60, 2, 10, QChar(u'0'));
}

int columnOfField(int field)
{
    // LedgerFields in order: the list shows some fields in one column.
    static constexpr std::array<int, LedgerFields.size()> columns{
        ListTexts::TurnNumColumn,      ListTexts::DeletedColumn,      ListTexts::DevisionColumn,
        ListTexts::DevisionColumn,     ListTexts::DevisionColumn,     ListTexts::EntrustAddrColumn,
        ListTexts::EntrustNameColumn,  ListTexts::CorporationColumn,  ListTexts::CorporationColumn,
        ListTexts::WorkPeriodColumn,   ListTexts::WorkPeriodColumn,   ListTexts::WorkPeriodColumn,
        ListTexts::WorkContentsColumn, ListTexts::WorkDisposalColumn, ListTexts::DoneDateColumn,
        ListTexts::DoneDateColumn,     ListTexts::DoneDateColumn,     ListTexts::AppendLetterColumn,
        ListTexts::AppendLetterColumn, ListTexts::ProxyDateColumn,    ListTexts::ProxyDateColumn,
        ListTexts::ProxyDateColumn,    ListTexts::ChargeColumn,       ListTexts::ChargeColumn,
        ListTexts::ChargeNameColumn,   ListTexts::RemarksColumn,
    };
    // Out-of-range fields give -1; changedFields only returns valid indexes, so row() never sees
    // it.
    if (field < 0 || field >= int(columns.size()))
        return -1;
    // Offsets the list column by the six entry columns that come before the record.
    return FirstRecordColumn + columns[std::size_t(field)];
}

Row row(const ChangeEntry& entry)
{
    Row row;
    row.late = entry.timeliness == ChangeEntry::Timeliness::Late;
    const bool renewal = entry.kind == ChangeEntry::Kind::Renewal;
    const QList<int> fields = RecordHistory::changedFields(entry.before, entry.after);
    QStringList captions;
    for (const int field : fields) {
        captions << RecordHistory::fieldCaption(field);
        const int column = columnOfField(field);
        // Fields such as the three 業務区分 share one column, so each column is added only once.
        if (!row.changedColumns.contains(column))
            row.changedColumns << column;
    }
    std::sort(row.changedColumns.begin(), row.changedColumns.end());

    row.texts = QStringList{timeText(entry), ChangeEntry::kindName(entry.kind),
                            lateText(entry), entry.user,
                            entry.computer,  renewal ? entry.note : captions.join(u"、"_s)};
    // The record is shown as the change left it; when after is not a whole record, the before
    // bytes are shown.
    const QByteArray& version =
        entry.after.size() == LedgerRecord::Size ? entry.after : entry.before;
    // With neither side a whole record, the record cells are left empty but still present, so
    // every row has columnCount texts.
    if (version.size() != LedgerRecord::Size) {
        for (int col = 0; col < ListTexts::ColumnCount; ++col)
            row.texts << QString();
        return row;
    }
    const LedgerRecord record = LedgerRecord::fromBytes(version);
    row.deleted = record.Deleted == 1;
    QStringList texts = ListTexts::rowTexts(record);
    // Replaces the list's numeric flag with the word 削除, or leaves the cell empty for a live
    // record.
    texts[ListTexts::DeletedColumn] = row.deleted ? u"削除"_s : QString();
    for (const QString& text : texts)
        row.texts << withoutPad(text);
    return row;
}

QList<Row> rows(const QList<ChangeEntry>& entries)
{
    QList<Row> made;
    made.reserve(entries.size());
    for (const ChangeEntry& entry : entries)
        made << row(entry);
    return made;
}

QString caption(LedgerView::Kind view, qint32 record, QByteArrayView bytes)
{
    QString file;
    switch (view) {
    case LedgerView::Kind::Current:
        file = u"データファイル"_s;
        break;
    case LedgerView::Kind::Year:
        file = u"年度ファイル"_s;
        break;
    case LedgerView::Kind::History:
        file = u"全期間の履歴ファイル"_s;
        break;
    }
    QString text = u"%1の%2件目"_s.arg(file).arg(record);
    // Bytes that are not a whole record give only the file and the record number.
    if (bytes.size() == LedgerRecord::Size) {
        const LedgerRecord shown = LedgerRecord::fromBytes(bytes);
        text += u"　整理番号 %1　%2"_s.arg(shown.TurnNum)
                    .arg(withoutPad(ListTexts::rowTexts(shown).at(ListTexts::EntrustNameColumn)));
        if (shown.Deleted == 1)
            text += u"（削除済み）"_s;
    }
    return text;
}

QString noneText()
{
    return u"このレコードの変更履歴はありません。\n変更履歴を残し始める前の登録・修正・削除は"
           u"記録されていません。"_s;
}

bool restorable(LedgerView::Kind view, QByteArrayView bytes)
{
    // Requires the current view, a whole record, and a deletion flag of exactly 1.
    return view == LedgerView::Kind::Current && bytes.size() == LedgerRecord::Size &&
           LedgerRecord::fromBytes(bytes).Deleted == 1;
}

} // namespace VersionRows
