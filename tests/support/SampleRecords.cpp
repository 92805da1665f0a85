/*
 * Builds the sample ledger records. record fills every field of a corporate engagement and pads
 * each text to its field width with LedgerRecord::fixedWidth; individual starts from that record
 * and changes only the fields that differ for a person.
 */
#include "support/SampleRecords.h"

namespace SampleRecords {

LedgerRecord record(qint32 turnNum, const QString& name, qint16 deleted)
{
    LedgerRecord r;
    r.TurnNum = turnNum;
    r.Deleted = deleted;
    r.Devision = {1, 0, 1};
    r.EntrustAddr =
        LedgerRecord::fixedWidth(QStringLiteral("東京都"), LedgerRecord::EntrustAddrWidth);
    // The name is padded like the other texts, so a record built here compares equal field for
    // field with a padded one.
    r.EntrustName = LedgerRecord::fixedWidth(name, LedgerRecord::EntrustNameWidth);
    r.IsCorporation = LedgerRecord::Selected;
    r.IsIndividual = 0;
    r.WorkYear = 15;
    r.WorkMonth = 3;
    r.WorkYearUnit =
        LedgerRecord::fixedWidth(QStringLiteral("月期"), LedgerRecord::WorkYearUnitWidth);
    r.WorkContents =
        LedgerRecord::fixedWidth(QStringLiteral("法人税申告"), LedgerRecord::WorkContentsWidth);
    r.WorkDisposal =
        LedgerRecord::fixedWidth(QStringLiteral("作成"), LedgerRecord::WorkDisposalWidth);
    r.DoneYear = 15;
    r.DoneMonth = 5;
    r.DoneDay = 28;
    r.AppendLetter = LedgerRecord::Selected;
    r.NonAppendLetter = 0;
    r.ProxyYear = 15;
    r.ProxyMonth = 5;
    r.ProxyDay = 20;
    r.Charge = {LedgerRecord::Selected, 0};
    r.ChargeName =
        LedgerRecord::fixedWidth(QStringLiteral("鈴木一郎"), LedgerRecord::ChargeNameWidth);
    r.Remarks = LedgerRecord::fixedWidth(QStringLiteral("期限内申告"), LedgerRecord::RemarksWidth);
    return r;
}

LedgerRecord individual(qint32 turnNum, const QString& name)
{
    // deleted keeps its default of 0, so individual records are never marked deleted.
    LedgerRecord r = record(turnNum, name);
    r.IsCorporation = 0;
    r.IsIndividual = LedgerRecord::Selected;
    r.WorkMonth = 0;
    r.WorkYearUnit =
        LedgerRecord::fixedWidth(QStringLiteral("年分"), LedgerRecord::WorkYearUnitWidth);
    // All three proxy date parts are zero, so no certificate date is set.
    r.ProxyYear = 0;
    r.ProxyMonth = 0;
    r.ProxyDay = 0;
    return r;
}

} // namespace SampleRecords
