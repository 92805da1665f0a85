/*
 * Checks a reference number typed for deletion and finds the record it names, working directly on
 * the ledger's whole records. typedNumber() turns the text into a non-negative whole value or a
 * Problem. target() looks that value up and gives one record number, a Problem, or Several when
 * more than one live record carries it. For Several, choicePrompt() lists the candidates and
 * chosenRecord() reads back the row the user types. Record 1 is refused both when found directly
 * and when chosen.
 */
#include "core/maintenance/Deletion.h"

#include "core/base/NumberText.h"
#include "core/maintenance/ReferenceNumbers.h"

#include <QtEndian>

#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {

// An input error shows an icon unless told otherwise; here only the empty-input message turns it
// off.
Deletion::Problem inputError(const QString& message, bool withIcon = true)
{
    return {message, Deletion::Problem::Kind::InputError, withIcon};
}

Deletion::Problem firstRecord()
{
    return {u"一番目のレコードは削除できません。"_s, Deletion::Problem::Kind::OperationError, true};
}

} // namespace

namespace Deletion {

std::optional<ReferenceBounds> boundsOf(QByteArrayView records)
{
    // Fewer bytes than one record give no bounds, which target() reports as out of range.
    if (records.size() < LedgerRecord::Size)
        return std::nullopt;
    const auto numberAt = [&](qsizetype at) {
        // Each record starts with its reference number, read as a little-endian 32-bit value and
        // widened to qint64.
        return qint64(qFromLittleEndian<qint32>(records.constData() + at));
    };
    // This is the offset of the last whole record, with a short tail ignored. Example: 900 bytes
    // hold 3 records of 296, so the last starts at 592.
    const qsizetype last = (records.size() / LedgerRecord::Size - 1) * LedgerRecord::Size;
    return ReferenceBounds{numberAt(0), numberAt(last)};
}

std::variant<double, Problem> typedNumber(const QString& typed)
{
    if (typed.isEmpty())
        return inputError(u"何も入力されていません。\n必ず整理番号を入力して下さい。"_s, false);
    if (!NumberText::isNumeric(typed))
        return inputError(u"整理番号に数字以外が入力されました。"_s);
    const double value = NumberText::normalized(typed).toDouble();
    // The minus check comes before the fraction check, so a value both negative and fractional
    // reports the minus sign.
    if (value < 0)
        return inputError(u"整理番号にマイナス数字が入力されました"_s);
    if (NumberText::hasFraction(typed))
        return inputError(u"整理番号に小数点以下の数字が入力されました。"_s);
    return value;
}

std::variant<qint32, Problem, Several> target(QByteArrayView records, double value)
{
    // A remainder too small for the fraction test rounds away, a half to the even neighbour.
    const double rounded = std::nearbyint(value);
    // Values beyond qint32 can name no record, so both searches are skipped and the value goes to
    // the bounds check.
    const bool storable = rounded >= double(std::numeric_limits<qint32>::min()) &&
                          rounded <= double(std::numeric_limits<qint32>::max());
    const qint64 number = storable ? qint64(rounded) : 0;
    const QList<qint32> live =
        storable ? ReferenceNumbers::recordsNumbered(records, number) : QList<qint32>();
    // More than one live record with the number needs the user to choose; a single live one is
    // taken as it is.
    if (live.size() > 1)
        return Several{number, live};
    // A deleted record may be named again; it stays deleted.
    const QList<qint32> found = !live.isEmpty() || !storable
                                    ? live
                                    : ReferenceNumbers::recordsNumbered(records, number, true);
    // Deleted records are searched only when no live one matches, and the first match is taken.
    // Record 1 is refused even when its number is typed.
    if (!found.isEmpty()) {
        if (found.constFirst() == 1)
            return firstRecord();
        return found.constFirst();
    }
    // A value with no record is judged against the first and last records' numbers. Inside them,
    // the record is reported missing; outside them, or with no whole record, the value is out of
    // range.
    if (const std::optional<ReferenceBounds> bounds = boundsOf(records);
        !bounds || !bounds->contains(value))
        return inputError(u"範囲外の数字が入力されました。"_s);
    return inputError(u"整理番号 %1 のデータはありません。"_s.arg(number));
}

QString choicePrompt(QByteArrayView records, const Several& several)
{
    QString prompt =
        u"整理番号 %1 のデータが %2 件あります。"_s.arg(several.number).arg(several.records.size());
    for (const qint32 n : several.records) {
        // Each candidate is cut from records by its number counted from 1, so every number in
        // several must be a whole record there.
        const LedgerRecord record = LedgerRecord::fromBytes(
            records.sliced(qsizetype(n - 1) * LedgerRecord::Size, LedgerRecord::Size));
        prompt += u"\n%1行目：%2（平成%3年%4月%5日）"_s.arg(n)
                      .arg(LedgerRecord::unpadded(record.EntrustName))
                      .arg(record.DoneYear)
                      .arg(record.DoneMonth)
                      .arg(record.DoneDay);
    }
    return prompt + u"\n削除する行の番号を入力して下さい。"_s;
}

std::optional<std::variant<qint32, Problem>> chosenRecord(const QString& typed,
                                                          const Several& several)
{
    // Blank input, spaces only included, gives nothing rather than a Problem.
    if (typed.trimmed().isEmpty())
        return std::nullopt;
    // Text that is not a whole number gives no row and is answered like a row that was not
    // offered.
    const std::optional<qint16> row =
        NumberText::isNumeric(typed) && !NumberText::hasFraction(typed)
            ? NumberText::toWholeNumber(typed)
            : std::nullopt;
    if (!row || !several.records.contains(qint32(*row))) {
        QStringList rows;
        for (const qint32 n : several.records)
            rows << QString::number(n);
        // The message lists the offered rows, joined with 、.
        return inputError(u"行の番号は %1 のいずれかを入力して下さい。"_s.arg(rows.join(u"、"_s)));
    }
    // Record 1 is refused here as well, though target() can offer it among the candidates.
    if (*row == 1)
        return firstRecord();
    return qint32(*row);
}

} // namespace Deletion
