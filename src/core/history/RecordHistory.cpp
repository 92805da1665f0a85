/*
 * Picks out, from the change history's entries, those that belong to one file and period, narrows
 * them to one record, and checks a file's records against them. ofData, ofHistory and ofYear
 * choose by file kind and by 年度更新 boundaries; the of…Record functions then apply only() to that
 * choice. changedFields and fieldCaption both index LedgerFields, so their results can be used
 * together. compareWithFile expects entries that have already been narrowed to one file and
 * period.
 */
#include "core/history/RecordHistory.h"

#include "core/store/LedgerRecord.h"

#include <QHash>

#include <array>

using namespace Qt::Literals::StringLiterals;

namespace {

bool isRenewal(const ChangeEntry& entry)
{
    return entry.kind == ChangeEntry::Kind::Renewal;
}

// Keeps the entries of one record number in their given order; an empty result means the record
// has no entries in that selection.
QList<ChangeEntry> only(const QList<ChangeEntry>& entries, qint32 record)
{
    QList<ChangeEntry> chosen;
    for (const ChangeEntry& entry : entries) {
        if (entry.record == record)
            chosen.append(entry);
    }
    return chosen;
}

} // namespace

namespace RecordHistory {

// Each 年度更新 entry drops everything gathered so far, so only the Data entries after the last
// renewal remain. With no renewal at all, every Data entry is kept.
QList<ChangeEntry> ofData(const QList<ChangeEntry>& entries)
{
    QList<ChangeEntry> period;
    for (const ChangeEntry& entry : entries) {
        if (isRenewal(entry))
            period.clear();
        else if (entry.file == ChangeEntry::File::Data)
            period.append(entry);
    }
    return period;
}

// History record numbers are never reset, so renewals are not period boundaries here and are
// simply left out.
QList<ChangeEntry> ofHistory(const QList<ChangeEntry>& entries)
{
    QList<ChangeEntry> chosen;
    for (const ChangeEntry& entry : entries) {
        if (entry.file == ChangeEntry::File::History)
            chosen.append(entry);
    }
    return chosen;
}

// Collects Data entries period by period and returns the period that the first renewal naming this
// digest closed. With renewals A, B and B naming the digest, the result is the entries between A
// and B.
QList<ChangeEntry> ofYear(const QList<ChangeEntry>& entries, QByteArrayView yearFileDigest)
{
    QList<ChangeEntry> period;
    for (const ChangeEntry& entry : entries) {
        if (isRenewal(entry)) {
            if (!yearFileDigest.isEmpty() && entry.yearFileDigest == yearFileDigest)
                return period;
            period.clear();
        } else if (entry.file == ChangeEntry::File::Data) {
            period.append(entry);
        }
    }
    // An empty digest, or one that no renewal names, gives no entries rather than the current
    // period.
    return {};
}

QList<ChangeEntry> ofDataRecord(const QList<ChangeEntry>& entries, qint32 record)
{
    return only(ofData(entries), record);
}

QList<ChangeEntry> ofHistoryRecord(const QList<ChangeEntry>& entries, qint32 record)
{
    return only(ofHistory(entries), record);
}

QList<ChangeEntry> ofYearRecord(const QList<ChangeEntry>& entries, QByteArrayView yearFileDigest,
                                qint32 record)
{
    return only(ofYear(entries, yearFileDigest), record);
}

QList<int> changedFields(QByteArrayView before, QByteArrayView after)
{
    QList<int> fields;
    // Both views must be whole records; a missing before or after gives an empty list instead of
    // reporting every field.
    if (before.size() != LedgerRecord::Size || after.size() != LedgerRecord::Size)
        return fields;
    for (std::size_t i = 0; i < LedgerFields.size(); ++i) {
        const LedgerField& field = LedgerFields[i];
        // Fields are compared byte for byte, so pad changes count. For example, a changed address
        // alone gives {5}.
        if (before.sliced(field.offset, field.size) != after.sliced(field.offset, field.size))
            fields.append(int(i));
    }
    return fields;
}

QString fieldCaption(int field)
{
    // Same order and count as LedgerFields, so a field index from changedFields picks its caption
    // directly.
    static const std::array<QString, LedgerFields.size()> captions{
        u"整理番号"_s,
        u"削除"_s,
        u"業務区分 １号"_s,
        u"業務区分 ２号"_s,
        u"業務区分 ３号"_s,
        u"委嘱者住所"_s,
        u"委嘱者法人名・氏名"_s,
        u"法人"_s,
        u"個人"_s,
        u"業務処理年分"_s,
        u"決算月"_s,
        u"年分・月期"_s,
        u"業務処理内容"_s,
        u"業務処理"_s,
        u"業務処理日付（年）"_s,
        u"業務処理日付（月）"_s,
        u"業務処理日付（日）"_s,
        u"添付書面 有"_s,
        u"添付書面 無"_s,
        u"税務代理権限証書提出日（年）"_s,
        u"税務代理権限証書提出日（月）"_s,
        u"税務代理権限証書提出日（日）"_s,
        u"担当 社員・開業"_s,
        u"担当 補助"_s,
        u"担当税理士"_s,
        u"摘要"_s,
    };
    // An index outside LedgerFields gives an empty caption rather than failing.
    if (field < 0 || field >= int(captions.size()))
        return QString();
    return captions[std::size_t(field)];
}

QList<Disagreement> compareWithFile(const QList<ChangeEntry>& entries, QByteArrayView fileBytes,
                                    const QString& fileName)
{
    // The pointers refer into entries, so they are only valid while that list lives; later entries
    // overwrite earlier ones, leaving the last entry for each record.
    QHash<qint32, const ChangeEntry*> last;
    QList<qint32> order;
    for (const ChangeEntry& entry : entries) {
        // Renewals carry no record bytes, so they are neither compared nor counted.
        if (isRenewal(entry))
            continue;
        if (!last.contains(entry.record))
            order.append(entry.record);
        last.insert(entry.record, &entry);
    }
    // Disagreements are reported by ascending record number, not in the order of the history.
    std::sort(order.begin(), order.end());
    // Trailing bytes that are shorter than a whole record are not counted as a record.
    const qint64 count = fileBytes.size() / LedgerRecord::Size;
    QList<Disagreement> found;
    for (const qint32 record : order) {
        const ChangeEntry& entry = *last.value(record);
        // Record numbers start at 1; a record that is named in the history but lies past the
        // file's end is reported with the kind of its last change.
        if (record < 1 || record > count) {
            found.append({record, u"%1にレコード %2 がありません（変更履歴では%3されています）。"_s
                                      .arg(fileName)
                                      .arg(record)
                                      .arg(ChangeEntry::kindName(entry.kind))});
            continue;
        }
        const QByteArrayView now =
            fileBytes.sliced(qint64(record - 1) * LedgerRecord::Size, LedgerRecord::Size);
        // Only the last entry's after bytes matter; earlier entries about the record are never
        // looked at.
        if (now != entry.after)
            found.append(
                {record,
                 u"%1のレコード %2 が、変更履歴の最後の記録（通し番号 %3、%4）の後の内容と違います。"_s
                     .arg(fileName)
                     .arg(record)
                     .arg(entry.sequence)
                     .arg(ChangeEntry::kindName(entry.kind))});
    }
    return found;
}

} // namespace RecordHistory
