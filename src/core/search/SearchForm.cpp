/*
 * Turns the 絞込 dialog's raw values into SearchConditions, or into the first problem found. Texts
 * go across with 空欄 taking precedence. Dates and years are checked here only for their written
 * form. SearchConditions::problem() then judges what the parsed values mean, so an error of form
 * is reported before an error of range or order.
 */
#include "core/search/SearchForm.h"

#include "core/search/TextFolding.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The box's text as the search reads it: full-width digits and separators as ASCII, white space
// around it no part of it.
QString plain(const QString& text)
{
    return TextFolding::nfkc(text).trimmed();
}

// 空欄 puts the box beside it aside: what is typed there waits for 空欄 to be unticked.
TextCondition textCondition(const QString& text, bool blank)
{
    // The text is dropped when blank, so problem() never sees text beside 空欄 from the dialog.
    return TextCondition{blank ? QString() : text, blank};
}

} // namespace

std::variant<SearchConditions, SearchProblem> SearchForm::conditions() const
{
    SearchConditions c;
    c.client = textCondition(client, clientBlank);
    c.address = textCondition(address, addressBlank);
    c.contents = textCondition(contents, contentsBlank);
    c.disposal = textCondition(disposal, disposalBlank);
    c.charge = textCondition(charge, chargeBlank);
    c.devision = devision;
    c.clientKind = clientKind;
    c.attachment = attachment;
    c.includeDeleted = includeDeleted;

    // The members refer into c, so assigning date fills c.doneFrom or c.doneTo directly.
    const struct {
        const QString& text;
        std::optional<StoredDate>& date;
        SearchField field;
        QString end;
    } dates[]{{doneFrom, c.doneFrom, SearchField::DoneFrom, u"始め"_s},
              {doneTo, c.doneTo, SearchField::DoneTo, u"終わり"_s}};
    for (const auto& d : dates) {
        // Emptiness is tested after NFKC and trimming, so a box of full-width spaces is no
        // condition.
        if (plain(d.text).isEmpty())
            continue;
        d.date = StoredDate::parse(d.text);
        if (!d.date)
            return SearchProblem{d.field, u"業務処理日付の%1の日付は「年.月.日」の形（例 30.4.1）で"
                                          u"入力してください。"_s.arg(d.end)};
    }

    const struct {
        const QString& text;
        std::optional<qint16>& year;
        SearchField field;
        QString end;
    } years[]{{yearFrom, c.yearFrom, SearchField::YearFrom, u"始め"_s},
              {yearTo, c.yearTo, SearchField::YearTo, u"終わり"_s}};
    for (const auto& y : years) {
        const QString text = plain(y.text);
        if (text.isEmpty())
            continue;
        bool ok = false;
        const int value = text.toInt(&ok);
        // The bounds keep the cast in range: "0" and "70000" are both turned down before
        // isPossibleYear is asked.
        if (!ok || value < 1 || value > 32767 || !Era::isPossibleYear(static_cast<qint16>(value)))
            return SearchProblem{y.field, u"業務処理年分の%1の年は1から99までの数で入力してくださ"
                                          u"い。"_s.arg(y.end)};
        y.year = static_cast<qint16>(value);
    }

    // Only parsed values reach this check, so date and year problems in form have already
    // returned.
    if (const std::optional<SearchProblem> problem = c.problem())
        return *problem;
    return c;
}
