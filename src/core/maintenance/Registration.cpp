/*
 * Works out the proposed reference number and the texts 登録 shows, all from the first record's
 * number and the count of whole records. numberCheck wraps numberQuestion so that a store can run
 * it later against the records it holds then.
 */
#include "core/maintenance/Registration.h"

#include "core/maintenance/ReferenceNumbers.h"
#include "core/store/LedgerRecord.h"

using namespace Qt::Literals::StringLiterals;

namespace Registration {

qint32 proposal(qint16 firstNumber, qint32 count)
{
    // Widened before adding: first number 100 with 4 records proposes 104, and 32767 with 5 gives
    // 32772 without wrapping.
    return qint32(firstNumber) + count;
}

std::optional<QString> numberQuestion(QByteArrayView records, qint64 typed, qint16 firstNumber)
{
    // Whole records only, so this matches proposal(firstNumber, count).
    const qint32 count = qint32(records.size() / LedgerRecord::Size);
    return ReferenceNumbers::registrationQuestion(records, typed, qint64(firstNumber) + count);
}

std::function<std::optional<QString>(QByteArrayView records)> numberCheck(qint64 typed,
                                                                          qint16 firstNumber)
{
    // Captures the typed and first numbers by value; the records are given only when the check
    // runs.
    return [typed, firstNumber](QByteArrayView records) {
        return numberQuestion(records, typed, firstNumber);
    };
}

QString numberTakenNotice(qint32 proposed, qint32 registered)
{
    return u"整理番号 %1 は他の端末で先に使われたため、整理番号 %2 で登録しました。"_s.arg(proposed)
        .arg(registered);
}

QString firstRecordNotice()
{
    return u"「登録」ボタンを押した後、必ず「表示」ボタンを押して下さい。又、レコードの一番目は"
           u"削除しないで下さい"_s;
}

QString recountAdvice(qint32 count, qint16 firstNumber)
{
    return u"今の登録件数は%1件で、次の整理番号は%2です。整理番号を確かめてから、もう一度「登録」"
           u"を押して下さい。"_s.arg(count)
               .arg(proposal(firstNumber, count));
}

} // namespace Registration
