#include "core/office/OfficeValidation.h"

#include "core/base/NumberText.h"
#include "core/office/OfficeFile.h"
#include "core/store/Cp932.h"

namespace OfficeValidation {

namespace {

constexpr std::array<int, 2> Years{0, 1};

bool isStorable(const QString& text)
{
    return !text.contains(QLatin1Char('"')) && Cp932::firstUnencodable(text).isEmpty();
}

} // namespace

std::optional<Problem> ValidateOffice(const std::array<QString, 6>& texts)
{
    for (int year : Years) {
        if (texts[std::size_t(year)].isEmpty())
            return Problem{year, Missing, false};
    }
    for (int year : Years) {
        if (!NumberText::isNumeric(texts[std::size_t(year)]))
            return Problem{year, WrongInput, true};
    }
    for (int year : Years) {
        // A year beyond the 16-bit range cannot be converted; it is as wrong as year 0.
        const std::optional<qint16> value = NumberText::toWholeNumber(texts[std::size_t(year)]);
        if (!value || *value < 1)
            return Problem{year, WrongInput, true};
    }
    for (int year : Years) {
        if (NumberText::hasFraction(texts[std::size_t(year)]))
            return Problem{year, WrongInput, true};
    }
    return std::nullopt;
}

std::optional<Problem> checkPeriodLists(const std::array<QString, 6>& texts)
{
    // Months, then days, in the order the period travels.
    const std::array<int, 6> lasts{0, 0, 12, 12, 31, 31};
    for (int field = 2; field < 6; ++field) {
        const QString& text = texts[std::size_t(field)];
        const std::optional<qint16> value =
            NumberText::isNumeric(text) ? NumberText::toWholeNumber(text) : std::nullopt;
        if (!value || NumberText::hasFraction(text) || *value < 1 ||
            *value > lasts[std::size_t(field)])
            return Problem{field, WrongInput, false};
    }
    return std::nullopt;
}

PeriodCheck checkPeriod(const std::array<QString, 6>& texts)
{
    PeriodCheck check;
    check.problem = ValidateOffice(texts);
    if (!check.problem)
        check.problem = checkPeriodLists(texts);
    if (check.problem)
        return check;
    std::array<qint16, 6> values{};
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = NumberText::toWholeNumber(texts[i]).value_or(0); // checked above
    check.period = Period::fromValues(values);
    return check;
}

std::optional<Problem> checkStorable(const std::array<QString, 6>& periodTexts,
                                     const OfficeRecord& record)
{
    // The file's own writer says why it cannot write the texts and names the value; the first
    // value it cannot hold, in the order of the file, is the one pointed at.
    const Status storable = OfficeFile::yearEndCopyBytes(periodTexts, record).status();
    if (storable.ok())
        return std::nullopt;

    std::array<QString, OfficeFile::ValueCount> values;
    for (std::size_t i = 0; i < periodTexts.size(); ++i)
        values[i] = periodTexts[i];
    values[7] = record.OfficeAddress;
    values[8] = record.OfficeName;
    for (std::size_t slot = 0; slot < 12; ++slot) {
        values[9 + slot] = record.AccountantName[slot];
        values[21 + slot] = record.RetireText[slot];
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!isStorable(values[i]))
            return Problem{int(i), storable.reason(), false};
    }
    return Problem{-1, storable.reason(), false};
}

} // namespace OfficeValidation
