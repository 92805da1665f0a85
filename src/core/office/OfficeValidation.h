#pragma once

#include "core/office/OfficeRecord.h"
#include "core/office/Period.h"

#include <QString>

#include <array>
#include <optional>

// The office window's checks, over the texts of its controls. Each returns the first problem
// found: the value at fault (its number in the order of the office file, 0 to 32: the six
// period values first, both years, both months, both days) and its message. The window only
// reports it.
namespace OfficeValidation {

inline const QString Missing = QStringLiteral("必要事項が入力されていません。");
inline const QString WrongInput = QStringLiteral("入力誤りがあります。");

struct Problem final {
    int field = 0;
    QString message;
    // The wrong text is cleared once the message has been read (the years' checks but the
    // emptiness check); otherwise it stays for the user to correct.
    bool clearText = false;

    bool operator==(const Problem&) const = default;
};

// The two years, step by step, the first year before the second within each step: not empty,
// a number, at least 1 once rounded to a whole number in the 16-bit range, whole.
std::optional<Problem> ValidateOffice(const std::array<QString, 6>& periodTexts);

// The four lists: whole months 1 to 12 and days 1 to 31, months first.
std::optional<Problem> checkPeriodLists(const std::array<QString, 6>& periodTexts);

// What the office file requires of a period before it is saved or handed on: both of the above.
// On success, the period as whole numbers.
struct PeriodCheck final {
    std::optional<Problem> problem;
    Period period;
};
PeriodCheck checkPeriod(const std::array<QString, 6>& periodTexts);

// The texts the office file cannot hold (a double quote, a character outside code page 932),
// the period texts included; the message names the value and the character.
std::optional<Problem> checkStorable(const std::array<QString, 6>& periodTexts,
                                     const OfficeRecord& record);

} // namespace OfficeValidation
