/*
 * Checks an entry form against the shared period and returns the first problem found, with its
 * field and message, or nothing when every check passes. The order is fixed: the Devision and
 * letter boxes, the address and name, both years, the two list choices, the number boxes, and last
 * the period comparisons. The proxy date boxes are checked and compared only when AppendLetter is
 * set.
 */
#include "entry/EntryValidation.h"

#include "store/NumberText.h"

QString EntryProblem::title() const
{
    return isPlain() ? EntryMessages::OperationTitle : EntryMessages::InputTitle;
}

// Empty text gives Missing, text that is not numeric gives NotNumber, and numeric text that
// toWholeNumber cannot turn into a number gives OutOfRange. Neither a fraction nor a sign is
// checked here.
std::optional<EntryProblem> wholeNumberProblem(EntryField field, const QString& text)
{
    if (text.isEmpty())
        return EntryProblem{field, EntryMessages::Missing};
    if (!NumberText::isNumeric(text))
        return EntryProblem{field, EntryMessages::NotNumber};
    if (!NumberText::toWholeNumber(text))
        return EntryProblem{field, EntryMessages::OutOfRange};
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
    // Positivity is checked first, so a value that rounds to zero is reported as NotPositive, not
    // as Fraction.
    if (NumberText::hasFraction(text))
        return EntryProblem{field, EntryMessages::Fraction};
    return std::nullopt;
}

// A number box needed for the period comparisons; a box that holds no number is reported as
// not a number, since the comparison cannot be made.
std::optional<EntryProblem> numberProblem(EntryField field, const QString& text)
{
    // The range is checked before the number, so numeric text too large to convert is reported as
    // OutOfRange rather than NotNumber.
    if (NumberText::isOutOfRange(text))
        return EntryProblem{field, EntryMessages::OutOfRange};
    if (!NumberText::toWholeNumber(text))
        return EntryProblem{field, EntryMessages::NotNumber};
    return std::nullopt;
}

// Gives 0 where there is no number. This matters only for the proxy boxes when no letter is
// attached, and those values are then never compared.
qint16 whole(const QString& text)
{
    return NumberText::toWholeNumber(text).value_or(0);
}

EntryProblem outOfPeriod(EntryField field)
{
    return EntryProblem{field, EntryMessages::OutOfRange};
}

} // namespace

std::optional<EntryProblem> ValidateEntry(const EntryForm& form, const SharedState& period)
{
    // At least one of the three Devision boxes must be set.
    if (!form.Devision[0] && !form.Devision[1] && !form.Devision[2])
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

    // Whether a letter is attached decides whether the proxy date is checked at all.
    const bool attached = form.AppendLetter;
    if (auto problem = numberProblem(EntryField::DoneMonth, form.DoneMonth))
        return problem;
    if (auto problem = numberProblem(EntryField::DoneDay, form.DoneDay))
        return problem;
    if (attached) {
        if (auto problem = numberProblem(EntryField::ProxyYear, form.ProxyYear))
            return problem;
        if (auto problem = numberProblem(EntryField::ProxyMonth, form.ProxyMonth))
            return problem;
        if (auto problem = numberProblem(EntryField::ProxyDay, form.ProxyDay))
            return problem;
    }

    // Field by field, year first, exactly as the office has always had it: whole dates are not
    // compared, and a period whose first day lies after its last is not detected.
    const qint16 Y = whole(form.DoneYear);
    const qint16 M = whole(form.DoneMonth);
    const qint16 D = whole(form.DoneDay);
    const qint16 y = whole(form.ProxyYear);
    const qint16 m = whole(form.ProxyMonth);
    const qint16 d = whole(form.ProxyDay);

    // Years are compared first, then a month only in a boundary year, then a day only in a
    // boundary year and month. For a period 2023/4/1 to 2024/3/31, a done date of 2023/3/15 fails
    // on DoneMonth (3 < 4), and 2024/3/31 passes.
    if (Y < period.PeriodFromYear || Y > period.PeriodToYear)
        return outOfPeriod(EntryField::DoneYear);
    // A proxy year outside the period is reported before any fault in the done month or day.
    if (attached && (y < period.PeriodFromYear || y > period.PeriodToYear))
        return outOfPeriod(EntryField::ProxyYear);
    if (Y == period.PeriodFromYear && M < period.PeriodFromMonth)
        return outOfPeriod(EntryField::DoneMonth);
    if (Y == period.PeriodToYear && M > period.PeriodToMonth)
        return outOfPeriod(EntryField::DoneMonth);
    if (Y == period.PeriodFromYear && M == period.PeriodFromMonth && D < period.PeriodFromDay)
        return outOfPeriod(EntryField::DoneDay);
    if (Y == period.PeriodToYear && M == period.PeriodToMonth && D > period.PeriodToDay)
        return outOfPeriod(EntryField::DoneDay);
    // The proxy month and day follow the same boundary rules as the done date, but only after the
    // whole done date has passed.
    if (attached) {
        if (y == period.PeriodFromYear && m < period.PeriodFromMonth)
            return outOfPeriod(EntryField::ProxyMonth);
        if (y == period.PeriodToYear && m > period.PeriodToMonth)
            return outOfPeriod(EntryField::ProxyMonth);
        if (y == period.PeriodFromYear && m == period.PeriodFromMonth && d < period.PeriodFromDay)
            return outOfPeriod(EntryField::ProxyDay);
        if (y == period.PeriodToYear && m == period.PeriodToMonth && d > period.PeriodToDay)
            return outOfPeriod(EntryField::ProxyDay);
    }
    // Every check passed, so there is no problem to report.
    return std::nullopt;
}
