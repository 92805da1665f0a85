#include "core/ledger/ListTexts.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Heisei dates are shown as "平成" + year + "年" + month + "月" + day + "日", numbers in plain
// decimal: a zero date still reads 平成0年0月0日.
QString heiseiDate(qint16 year, qint16 month, qint16 day)
{
    return u"平成%1年%2月%3日"_s.arg(year).arg(month).arg(day);
}

// A byte of the file that is not code page 932 comes out of the decoder as U+FFFD, which the
// code page cannot write back; the list and the export show the geta mark 〓 in its place, the
// customary sign for a character that cannot be shown.
void showUndecodable(QStringList& texts)
{
    for (QString& text : texts)
        text.replace(QChar(0xFFFD), QChar(0x3013));
}

} // namespace

namespace ListTexts {

const std::array<Column, ColumnCount>& columns()
{
    // The header cells of columns 4 and 14 spread their characters with ideographic spaces.
    static const std::array<Column, ColumnCount> table{{
        {u"整理番号"_s, 800, Alignment::RightCenter},
        {u"削除"_s, 0, Alignment::None},
        {u"業務区分"_s, 1200, Alignment::LeftCenter},
        {u"法・個"_s, 800, Alignment::LeftCenter},
        {u"委\u3000嘱\u3000者\u3000住\u3000所"_s, 4500, Alignment::LeftCenter},
        {u"委嘱者法人名・氏名"_s, 2000, Alignment::LeftCenter},
        {u"業務処理年分"_s, 1500, Alignment::LeftCenter},
        {u"業務処理内容"_s, 1500, Alignment::LeftCenter},
        {u"業務処理"_s, 1500, Alignment::LeftCenter},
        {u"業務処理日付"_s, 1500, Alignment::CenterCenter},
        {u"添付"_s, 600, Alignment::LeftCenter},
        {u"税務代理証書日付"_s, 1500, Alignment::CenterCenter},
        {u"担当"_s, 600, Alignment::LeftCenter},
        {u"税理士名"_s, 1200, Alignment::LeftCenter},
        {u"備\u3000\u3000\u3000\u3000\u3000考"_s, 5000, Alignment::None},
    }};
    return table;
}

QStringList headerTexts()
{
    QStringList texts;
    texts.reserve(ColumnCount);
    for (const Column& column : columns())
        texts << column.header;
    return texts;
}

QString DevisionText(qint16 first, qint16 second, qint16 third)
{
    // The values are check-box states; a check box counts as ticked in any state but
    // unticked, so anything other than 0 is taken as ticked.
    static const std::array<QString, 3> digits{u"１"_s, u"２"_s, u"３"_s};
    const std::array<qint16, 3> values{first, second, third};
    QStringList ticked;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (values[i] != 0)
            ticked << digits[i];
    }
    if (ticked.isEmpty())
        return QString();
    return ticked.join(u'､') + u"号"_s;
}

QStringList rowTexts(const LedgerRecord& record)
{
    const bool corporation = record.IsCorporation == LedgerRecord::Selected;

    // The month is written for every corporate record, whatever it holds; the unit keeps the
    // pad spaces of its field.
    const QString workPeriod =
        corporation
            ? u"平成%1年%2"_s.arg(record.WorkYear).arg(record.WorkMonth) + record.WorkYearUnit
            : u"平成%1"_s.arg(record.WorkYear) + record.WorkYearUnit;

    const QString proxyDate =
        record.ProxyYear == 0 ? QString()
                              : heiseiDate(record.ProxyYear, record.ProxyMonth, record.ProxyDay);

    QStringList texts(ColumnCount);
    texts[TurnNumColumn] = QString::number(record.TurnNum);
    texts[DeletedColumn] = QString::number(record.Deleted);
    texts[DevisionColumn] =
        DevisionText(record.Devision[0], record.Devision[1], record.Devision[2]);
    texts[CorporationColumn] = corporation ? u"法人"_s : u"個人"_s;
    texts[EntrustAddrColumn] = record.EntrustAddr;
    texts[EntrustNameColumn] = record.EntrustName;
    texts[WorkPeriodColumn] = workPeriod;
    texts[WorkContentsColumn] = record.WorkContents;
    texts[WorkDisposalColumn] = record.WorkDisposal;
    texts[DoneDateColumn] = heiseiDate(record.DoneYear, record.DoneMonth, record.DoneDay);
    texts[AppendLetterColumn] = record.AppendLetter == LedgerRecord::Selected ? u"有"_s : u"無"_s;
    texts[ProxyDateColumn] = proxyDate;
    // The office kind plays no part here: only Charge(0) decides.
    texts[ChargeColumn] = record.Charge[0] == LedgerRecord::Selected ? u"社員"_s : u"補助"_s;
    texts[ChargeNameColumn] = record.ChargeName;
    texts[RemarksColumn] = record.Remarks;
    showUndecodable(texts);
    return texts;
}

} // namespace ListTexts
