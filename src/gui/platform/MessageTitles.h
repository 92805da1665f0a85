#pragma once

#include <QString>

// The titles of the message boxes, the same in every window.
namespace MessageTitles {
inline const QString OperationError = QStringLiteral("操作エラー");     // not possible now
inline const QString InputError = QStringLiteral("入力エラー");         // a wrong field value
inline const QString Confirm = QStringLiteral("操作確認");              // a question or a notice
inline const QString ConfirmMessage = QStringLiteral("確認メッセージ"); // a question before a loss
} // namespace MessageTitles
