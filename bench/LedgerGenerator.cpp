/*
 * Builds ledger files from made-up records whose varying fields are drawn from a seeded
 * pseudo-random sequence, so a call gives the same bytes every time. makeRecord starts from a
 * sample record and overwrites its names, address, dates, flags and texts with picks from fixed
 * word lists. appendPeriod turns a run of such records, numbered from 1, into bytes. fullLedger
 * writes one period and tenYearBackup writes ten in a row, each threading one Choices object
 * through all its records, so every record's picks depend on all the picks before it.
 */
#include "LedgerGenerator.h"

#include "core/store/LedgerFile.h"
#include "core/store/LedgerRecord.h"
#include "support/SampleRecords.h"

#include <QStringList>

#include <cstdint>

namespace {

// A fixed sequence of choices, so that every run measures the same file.
class Choices final {
public:
    // The whole state is the seed, so two Choices with the same seed give the same sequence.
    explicit Choices(std::uint32_t seed) : m_state(seed) {}
    // Advances the state one linear congruential step, wrapping modulo 2^32 as unsigned arithmetic
    // does, and returns a value in 0..n-1. The low 8 bits are shifted away first because with an
    // odd multiplier and odd increment the lowest bit flips on every step: without the shift,
    // below(2) would go 0, 1, 0, 1.
    int below(int n)
    {
        m_state = m_state * 1664525u + 1013904223u;
        return static_cast<int>((m_state >> 8) % static_cast<std::uint32_t>(n));
    }
    // One uniform pick by index; each call advances the sequence once.
    const QString& of(const QStringList& texts) { return texts.at(below(int(texts.size()))); }

private:
    std::uint32_t m_state;
};

const QStringList Corporations{
    QStringLiteral("株式会社山田商事"),       QStringLiteral("有限会社あおば建設"),
    QStringLiteral("株式会社東海精密工業"),   QStringLiteral("合同会社みなと企画"),
    QStringLiteral("医療法人社団清和会"),     QStringLiteral("株式会社北斗システム開発"),
    QStringLiteral("ｶﾌﾞｼｷｶﾞｲｼｬ ｻｸﾗ"),         QStringLiteral("株式会社丸の内不動産管理サービス"),
    QStringLiteral("社会福祉法人ひまわり会"), QStringLiteral("株式会社髙橋鐵工所"),
};
const QStringList FamilyNames{
    QStringLiteral("佐藤"), QStringLiteral("鈴木"), QStringLiteral("高橋"), QStringLiteral("田中"),
    QStringLiteral("伊藤"), QStringLiteral("渡邉"), QStringLiteral("山本"), QStringLiteral("中村"),
    QStringLiteral("小林"), QStringLiteral("齋藤")};
const QStringList GivenNames{QStringLiteral("一郎"), QStringLiteral("花子"),
                             QStringLiteral("健太"), QStringLiteral("美咲"),
                             QStringLiteral("誠"),   QStringLiteral("由美子"),
                             QStringLiteral("翔太"), QStringLiteral("恵")};
const QStringList Places{
    QStringLiteral("東京都千代田区丸の内"),       QStringLiteral("東京都世田谷区三軒茶屋"),
    QStringLiteral("神奈川県横浜市中区山下町"),   QStringLiteral("大阪府大阪市北区梅田"),
    QStringLiteral("愛知県名古屋市中村区名駅"),   QStringLiteral("埼玉県さいたま市浦和区高砂"),
    QStringLiteral("千葉県船橋市本町"),           QStringLiteral("北海道札幌市中央区北一条西"),
    QStringLiteral("福岡県福岡市博多区博多駅前"), QStringLiteral("静岡県浜松市中区板屋町"),
};
// Two of the five entries are empty, so two addresses in five have no building; the others begin
// with CR LF, putting the building on a line of its own.
const QStringList Buildings{QString(), QString(), QStringLiteral("\r\nミルトナビル５階"),
                            QStringLiteral("\r\nコーポ若葉２０３号"),
                            QStringLiteral("\r\n第二サンライズマンション１１０１号室")};
const QStringList Works{QStringLiteral("法人税申告"),
                        QStringLiteral("所得税確定申告"),
                        QStringLiteral("消費税及び地方消費税申告"),
                        QStringLiteral("相続税申告"),
                        QStringLiteral("贈与税申告"),
                        QStringLiteral("年末調整"),
                        QStringLiteral("償却資産申告"),
                        QStringLiteral("税務調査立会"),
                        QStringLiteral("記帳代行"),
                        QStringLiteral("税務相談")};
const QStringList Disposals{QStringLiteral("申告書作成"),
                            QStringLiteral("税務代理"),
                            QStringLiteral("書類作成・提出"),
                            QStringLiteral("相談"),
                            QStringLiteral("電子申告（e-Tax）にて提出済"),
                            QStringLiteral("修正申告書作成")};
const QStringList Accountants{QStringLiteral("税理士　山田太郎"), QStringLiteral("鈴木一郎"),
                              QStringLiteral("高橋　恵子"), QStringLiteral("渡邉　健")};
// The empty entry leaves one record in seven without a remark, whether or not it is repeated
// below.
const QStringList Remarks{
    QString(),
    QStringLiteral("期限内申告"),
    QStringLiteral("控えを保管。"),
    QStringLiteral("前期の欠損金を繰越控除。次回は３月決算の資料を５月上旬までに受領予定。"),
    QStringLiteral("源泉所得税の納期の特例あり。"),
    QStringLiteral("電子申告。受信通知を顧客へ送付済み。添付書類：決算書、勘定科目内訳明細書、"
                   "法人事業概況説明書"),
    QStringLiteral("\"至急\" 担当者不在のため折り返し連絡"),
};
const QStringList Units{QStringLiteral("月期"), QStringLiteral("年分")};

// Every pick advances the shared sequence, so adding, removing or reordering one changes this
// record and every later one. Picks made in only one branch, the corporation's month and the proxy
// date, shift the sequence for later records too.
LedgerRecord makeRecord(Choices& choose, qint32 turnNum, int periodYear)
{
    // Two records in three are corporations; individuals are named family name plus given name
    // with no space between.
    const bool corporation = choose.below(3) != 0;
    const QString name =
        corporation ? choose.of(Corporations) : choose.of(FamilyNames) + choose.of(GivenNames);
    LedgerRecord r = corporation ? SampleRecords::record(turnNum, name)
                                 : SampleRecords::individual(turnNum, name);
    // The middle flag is set one time in four, the other two half the time.
    r.Devision = {qint16(choose.below(2)), qint16(choose.below(4) == 0 ? 1 : 0),
                  qint16(choose.below(2))};
    // A place, then 1–5 丁目, 1–30 番, 1–20 号 and perhaps a building, cut or padded to the field's
    // width.
    r.EntrustAddr = LedgerRecord::fixedWidth(
        choose.of(Places) + QString::number(1 + choose.below(5)) + QStringLiteral("丁目") +
            QString::number(1 + choose.below(30)) + QStringLiteral("番") +
            QString::number(1 + choose.below(20)) + QStringLiteral("号") + choose.of(Buildings),
        LedgerRecord::EntrustAddrWidth);
    r.WorkYear = qint16(periodYear - choose.below(2));
    // Only corporations get a work month; an individual keeps the month SampleRecords::individual
    // gave it.
    if (corporation)
        r.WorkMonth = qint16(1 + choose.below(12));
    // The unit follows from the kind and uses no pick.
    r.WorkYearUnit =
        LedgerRecord::fixedWidth(Units.at(corporation ? 0 : 1), LedgerRecord::WorkYearUnitWidth);
    r.WorkContents = LedgerRecord::fixedWidth(choose.of(Works), LedgerRecord::WorkContentsWidth);
    r.WorkDisposal =
        LedgerRecord::fixedWidth(choose.of(Disposals), LedgerRecord::WorkDisposalWidth);
    r.DoneYear = qint16(periodYear);
    r.DoneMonth = qint16(1 + choose.below(12));
    // Days stop at 28, so every month gives a valid date.
    r.DoneDay = qint16(1 + choose.below(28));
    const bool appended = choose.below(2) == 0;
    // Exactly one of the two letter flags is set.
    r.AppendLetter = appended ? LedgerRecord::Selected : 0;
    r.NonAppendLetter = appended ? 0 : LedgerRecord::Selected;
    // One record in three has a proxy date; the rest store zero in all three parts.
    if (choose.below(3) == 0) {
        r.ProxyYear = qint16(periodYear);
        r.ProxyMonth = qint16(1 + choose.below(12));
        r.ProxyDay = qint16(1 + choose.below(28));
    } else {
        r.ProxyYear = r.ProxyMonth = r.ProxyDay = 0;
    }
    // Three in four are charged to a member, and exactly one of the two flags is set.
    const bool member = choose.below(4) != 0;
    r.Charge = {member ? LedgerRecord::Selected : qint16(0),
                member ? qint16(0) : LedgerRecord::Selected};
    r.ChargeName = LedgerRecord::fixedWidth(choose.of(Accountants), LedgerRecord::ChargeNameWidth);
    // Now and then a remark runs on to fill its field, cut where its bytes end.
    const QString remark =
        choose.below(10) == 0 ? choose.of(Remarks).repeated(3) : choose.of(Remarks);
    r.Remarks = LedgerRecord::fixedWidth(remark, LedgerRecord::RemarksWidth);
    // Deleted by number, not by a pick: records 20, 40 and so on, never record 1, and 1,638 of the
    // 32,766 in a full ledger.
    r.Deleted = turnNum % 20 == 0 ? 1 : 0;
    return r;
}

// Numbering restarts at 1 on each call, so each period of a backup starts again at 1.
void appendPeriod(QByteArray& file, Choices& choose, int records, int periodYear)
{
    for (int i = 1; i <= records; ++i)
        file += makeRecord(choose, i, periodYear).toBytes().value();
}

} // namespace

namespace LedgerGenerator {

QByteArray fullLedger(int records)
{
    Choices choose(20240401u);
    QByteArray file;
    // Reserving the whole size once avoids regrowing, and the product is taken in qint64 rather
    // than int.
    file.reserve(qint64(records) * LedgerRecord::Size);
    appendPeriod(file, choose, records, 30);
    return file;
}

QByteArray tenYearBackup()
{
    Choices choose(20140401u);
    QByteArray file;
    file.reserve(qint64(LedgerFile::MaxRecords) * LedgerRecord::Size);
    // The last period takes what integer division leaves, so the periods add up to exactly
    // LedgerFile::MaxRecords. For 32,767 that gives nine periods of 3,276 and a last of 3,283.
    const int perPeriod = LedgerFile::MaxRecords / BackupPeriods;
    for (int period = 0; period < BackupPeriods; ++period) {
        const int records =
            period + 1 == BackupPeriods ? LedgerFile::MaxRecords - perPeriod * period : perPeriod;
        // Period years run from 21 to 30, the last matching fullLedger's year, while the other
        // seed keeps these records different from the data file's.
        appendPeriod(file, choose, records, 21 + period);
    }
    return file;
}

} // namespace LedgerGenerator
