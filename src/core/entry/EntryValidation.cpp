#include "core/entry/EntryValidation.h"

#include "core/base/NumberText.h"

QString EntryProblem::title() const
{
    return isPlain() ? EntryMessages::OperationTitle : EntryMessages::InputTitle;
}

std::optional<EntryProblem> wholeNumberProblem(EntryField field, const QString& text)
{
    if (NumberText::toWholeNumber(text))
        return std::nullopt;
    switch (field) {
    case EntryField::DoneMonth:
    case EntryField::DoneDay:
    case EntryField::ProxyYear:
    case EntryField::ProxyMonth:
    case EntryField::ProxyDay:
        // The panel fills these itself; whatever keeps them from converting was typed over it.
        return EntryProblem{field, EntryMessages::NotNumber};
    default:
        break;
    }
    if (text.isEmpty())
        return EntryProblem{field, EntryMessages::Missing};
    if (!NumberText::isNumeric(text))
        return EntryProblem{field, EntryMessages::NotNumber};
    return EntryProblem{field, EntryMessages::OutOfRange};
}

std::optional<EntryProblem> dateProblem(qint16 heiseiYear, qint16 month, qint16 day,
                                        EntryField monthField, EntryField dayField)
{
    if (month < 1 || month > 12)
        return EntryProblem{monthField, EntryMessages::NoSuchDate};
    const int year = heiseiYear + 1988;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    constexpr int Days[12]{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int last = month == 2 && leap ? 29 : Days[month - 1];
    if (day < 1 || day > last)
        return EntryProblem{dayField, EntryMessages::NoSuchDate};
    return std::nullopt;
}

namespace {

// The work year and the processing year: present, numeric, above zero and whole.
std::optional<EntryProblem> yearProblem(EntryField field, const QString& text)
{
    if (text.isEmpty())
        return EntryProblem{field, EntryMessages::Missing};
    if (!NumberText::isNumeric(text))
        return EntryProblem{field, EntryMessages::NotNumber};
    const std::optional<qint16> year = NumberText::toWholeNumber(text);
    if (!year)
        return EntryProblem{field, EntryMessages::OutOfRange};
    if (*year <= 0) // a value that rounds to zero counts here too
        return EntryProblem{field, EntryMessages::NotPositive};
    if (NumberText::hasFraction(text))
        return EntryProblem{field, EntryMessages::Fraction};
    return std::nullopt;
}

EntryProblem outOfPeriod(EntryField field)
{
    return EntryProblem{field, EntryMessages::OutOfRange};
}

} // namespace

std::optional<EntryProblem> ValidateEntry(const EntryForm& form, const Period& period)
{
    if (form.Devision[0] == 0 && form.Devision[1] == 0 && form.Devision[2] == 0)
        return EntryProblem{EntryField::None, EntryMessages::NoDevision};
    if (!form.AppendLetter && !form.NonAppendLetter)
        return EntryProblem{EntryField::None, EntryMessages::NoAttachment};

    // A text of blanks is not empty.
    if (form.EntrustAddr.isEmpty())
        return EntryProblem{EntryField::EntrustAddr, EntryMessages::Missing};
    if (form.EntrustName.isEmpty())
        return EntryProblem{EntryField::EntrustName, EntryMessages::Missing};

    if (auto problem = yearProblem(EntryField::WorkYear, form.WorkYear))
        return problem;
    if (auto problem = yearProblem(EntryField::DoneYear, form.DoneYear))
        return problem;

    if (form.WorkContents.isEmpty())
        return EntryProblem{EntryField::WorkContents, EntryMessages::ChooseFromList};
    if (form.WorkDisposal.isEmpty())
        return EntryProblem{EntryField::WorkDisposal, EntryMessages::ChooseFromList};

    // From here each number is taken from its box when its comparison comes, so a box that
    // cannot give a number is reported where the old checks would have stumbled over it.
    const bool attached = form.AppendLetter;
    std::optional<EntryProblem> problem;
    const auto number = [&problem](EntryField field, const QString& text) -> qint16 {
        if (!problem)
            problem = wholeNumberProblem(field, text);
        return problem ? 0 : *NumberText::toWholeNumber(text);
    };

    // Field by field, year first, exactly as the office has always had it: whole dates are not
    // compared, and a period whose first day lies after its last is not detected.
    const qint16 Y = *NumberText::toWholeNumber(form.DoneYear);
    if (Y < period.PeriodFromYear || Y > period.PeriodToYear)
        return outOfPeriod(EntryField::DoneYear);
    if (attached) {
        const qint16 y = number(EntryField::ProxyYear, form.ProxyYear);
        if (problem)
            return problem;
        if (y < period.PeriodFromYear || y > period.PeriodToYear)
            return outOfPeriod(EntryField::ProxyYear);
    }
    const qint16 M = number(EntryField::DoneMonth, form.DoneMonth);
    if (problem)
        return problem;
    if (Y == period.PeriodFromYear && M < period.PeriodFromMonth)
        return outOfPeriod(EntryField::DoneMonth);
    if (Y == period.PeriodToYear && M > period.PeriodToMonth)
        return outOfPeriod(EntryField::DoneMonth);
    const qint16 D = number(EntryField::DoneDay, form.DoneDay);
    if (problem)
        return problem;
    if (Y == period.PeriodFromYear && M == period.PeriodFromMonth && D < period.PeriodFromDay)
        return outOfPeriod(EntryField::DoneDay);
    if (Y == period.PeriodToYear && M == period.PeriodToMonth && D > period.PeriodToDay)
        return outOfPeriod(EntryField::DoneDay);
    if (attached) {
        const qint16 y = *NumberText::toWholeNumber(form.ProxyYear);
        const qint16 m = number(EntryField::ProxyMonth, form.ProxyMonth);
        if (problem)
            return problem;
        if (y == period.PeriodFromYear && m < period.PeriodFromMonth)
            return outOfPeriod(EntryField::ProxyMonth);
        if (y == period.PeriodToYear && m > period.PeriodToMonth)
            return outOfPeriod(EntryField::ProxyMonth);
        const qint16 d = number(EntryField::ProxyDay, form.ProxyDay);
        if (problem)
            return problem;
        if (y == period.PeriodFromYear && m == period.PeriodFromMonth && d < period.PeriodFromDay)
            return outOfPeriod(EntryField::ProxyDay);
        if (y == period.PeriodToYear && m == period.PeriodToMonth && d > period.PeriodToDay)
            return outOfPeriod(EntryField::ProxyDay);
    }

    // What is stored is printed for the tax office: a date must be one the calendar has. A
    // certificate year of 0 is the certificate not submitted. Boxes that do not convert are
    // left to the record building, which names them.
    if (auto problem = dateProblem(Y, M, D, EntryField::DoneMonth, EntryField::DoneDay))
        return problem;
    const std::optional<qint16> y = NumberText::toWholeNumber(form.ProxyYear);
    const std::optional<qint16> m = NumberText::toWholeNumber(form.ProxyMonth);
    const std::optional<qint16> d = NumberText::toWholeNumber(form.ProxyDay);
    if (y && m && d && *y != 0)
        return dateProblem(*y, *m, *d, EntryField::ProxyMonth, EntryField::ProxyDay);
    return std::nullopt;
}
