#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

// The reference numbers (整理番号) of a ledger's records as they lie in its bytes. The numbers
// normally run on from the first record's, but the user may type over a proposal, so a number
// is found by looking at the records, never by counting from the first.
namespace ReferenceNumbers {

// The records (numbered from 1, in file order) whose reference number is number: the live ones,
// or with deleted set the deleted ones. records holds whole 296-byte records back to back.
QList<qint32> recordsNumbered(QByteArrayView records, qint64 number, bool deleted = false);

// The question registration asks before it stores a record whose reference number is already
// carried by a live record of the period, or that jumps over the number proposed (the next one
// after the ledger's records); nothing when the number is neither. A ledger without records has
// no proposal to jump over: its first number is the user's.
std::optional<QString> registrationQuestion(QByteArrayView records, qint64 typed, qint64 proposal);

} // namespace ReferenceNumbers
