#pragma once

#include "core/entry/EntryForm.h"
#include "core/entry/EntryProblem.h"
#include "core/office/Period.h"

#include <optional>

namespace EntryMessages {
inline const QString NoDevision = QStringLiteral("「業務処理区分」のいずれかを選んで下さい。");
inline const QString NoAttachment = QStringLiteral("「添付書面」の有無を選んで下さい。");
inline const QString Missing = QStringLiteral("必要事項が入力されていません。");
inline const QString NotNumber = QStringLiteral("数字以外が入力されました。");
inline const QString NotPositive = QStringLiteral("マイナス数字が入力されました。");
inline const QString Fraction = QStringLiteral("小数点以下の数字が入力されました。");
inline const QString ChooseFromList = QStringLiteral("コンボボックスより必要事項を選んで下さい。");
inline const QString OutOfRange = QStringLiteral("範囲外の数字が入力されました。");
inline const QString NoSuchDate = QStringLiteral("日付が正しくありません。");
inline const QString OperationTitle = QStringLiteral("操作エラー");
inline const QString InputTitle = QStringLiteral("入力エラー");
} // namespace EntryMessages

// The checks made before a new record is registered, in their fixed order; the first that fails
// is returned. The processing date, and the certificate date when documents are attached, must
// lie in the ledger period of the shared state, compared field by field, year first. Last, a
// processing date or a certificate date that no calendar has (2月30日, 9月31日, 2月29日 outside
// a leap year, a 13th month) is refused on its month or its day.
std::optional<EntryProblem> ValidateEntry(const EntryForm& form, const Period& period);

// How a number box that cannot give a whole number is reported: empty, not a number, or out of
// the 16-bit range. Nothing when the text converts.
std::optional<EntryProblem> wholeNumberProblem(EntryField field, const QString& text);

// Whether the date exists: a Heisei year (平成1年 is 1989), a month 1 to 12 and a day of that
// month. The problem names the month or the day; nothing when the date exists.
std::optional<EntryProblem> dateProblem(qint16 heiseiYear, qint16 month, qint16 day,
                                        EntryField monthField, EntryField dayField);
