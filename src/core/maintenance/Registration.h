#pragma once

#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>

// What 登録 decides without a window: the reference number it proposes, the question a typed
// number calls for, and what the user is told. The numbers run on from the first record's, one
// per record; the user may type over the proposal, and deletion finds a record by its number,
// so a number carried twice or a gap that breaks the run is the user's choice, not a slip.
namespace Registration {

// The number proposed for the next record of a ledger of count records whose first record is
// numbered firstNumber (0 before a ledger has held a record), in 32 bits as the form has it.
qint32 proposal(qint16 firstNumber, qint32 count);

// The question registering typed calls for among the ledger's records (whole records back to
// back): a number a live record carries, or one that jumps over the proposal; nothing for a
// number that is neither. A ledger without records has no proposal to jump over.
std::optional<QString> numberQuestion(QByteArrayView records, qint64 typed, qint16 firstNumber);
// The same question as the check a store makes among the records it holds when it writes.
std::function<std::optional<QString>(QByteArrayView records)> numberCheck(qint64 typed,
                                                                          qint16 firstNumber);

// Told when the proposed number was left as it was and another program registered under it
// first: the record was registered under the next one.
QString numberTakenNotice(qint32 proposed, qint32 registered);

// Told once the first record of a ledger is registered.
QString firstRecordNotice();

// Told after another program changed the ledger since 新規 counted it: its count now and the
// number that comes next, for the user to check the typed one before registering again.
QString recountAdvice(qint32 count, qint16 firstNumber);

} // namespace Registration
