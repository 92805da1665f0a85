/*
 * Supplies the value side of 絞込. It parses a typed date into stored numbers, says whether a text
 * condition is set, finds the first condition that cannot be searched, and describes the
 * conditions for a printout's header. isEmpty and describe judge a text through
 * TextCondition::isSet, so a text of spaces alone is no condition to either of them. problem()
 * works from the same search key to find a text typed beside 空欄.
 */
#include "core/search/SearchConditions.h"

#include "core/search/TextFolding.h"

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace {

// Used only in the messages; the range itself is checked by Era::isPossibleYear.
constexpr int YearFirst = 1;
constexpr int YearLast = 99;

// Out of qint16 range gives nothing rather than wrapping: "40000" is no number.
std::optional<qint16> wholeNumber(QStringView text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < -32768 || value > 32767)
        return std::nullopt;
    return static_cast<qint16>(value);
}

// simplified trims the ends and makes each run of white space one space.
QString shownText(const QString& text)
{
    return text.simplified();
}

QString yearText(qint16 year, Era::Style style)
{
    return Era::eraYear(year, 0, 0, Era::Precision::Year, style).text() + u"年"_s;
}

// "A～B", "Aから", "Bまで".
QString range(const std::optional<QString>& from, const std::optional<QString>& to)
{
    // Callers pass at least one end; with both empty, the last line would read an empty to.
    if (from && to)
        return *from + u"～"_s + *to;
    if (from)
        return *from + u"から"_s;
    return *to + u"まで"_s;
}

struct NamedText final {
    const TextCondition* condition;
    SearchField field;
    QString name;
};

} // namespace

std::optional<StoredDate> StoredDate::parse(QStringView text)
{
    // Full-width digits and separators become ASCII; white space around them is no part.
    const QString plain = TextFolding::nfkc(text).trimmed();
    // Splits on '/' when the text has one, else on '.': "30/4.1" gives two parts and no date. With
    // empty parts kept, "30..1" gives an empty middle that wholeNumber rejects.
    const QList<QStringView> parts =
        QStringView(plain).split(plain.contains(u'/') ? u'/' : u'.', Qt::KeepEmptyParts);
    if (parts.size() != 3)
        return std::nullopt;
    // Each part is trimmed, so "30 . 4 . 1" is read as 30, 4, 1.
    const std::optional<qint16> year = wholeNumber(parts.at(0).trimmed());
    const std::optional<qint16> month = wholeNumber(parts.at(1).trimmed());
    const std::optional<qint16> day = wholeNumber(parts.at(2).trimmed());
    if (!year || !month || !day)
        return std::nullopt;
    // Numbers such as 30.4.31 come back as they are; isPossible judges them later.
    return StoredDate{*year, *month, *day};
}

bool TextCondition::isSet() const
{
    // Blank sets the condition even with no text; a text of spaces alone folds to an empty key.
    return blank || !TextFolding::searchKey(text).isEmpty();
}

bool SearchConditions::isEmpty() const
{
    for (const TextCondition* text : {&client, &address, &contents, &disposal, &charge}) {
        if (text->isSet())
            return false;
    }
    // includeDeleted is not looked at, and devision must equal all three unticked.
    return !doneFrom && !doneTo && !yearFrom && !yearTo && devision == std::array<bool, 3>{} &&
           clientKind == ClientKind::Any && attachment == Attachment::Any;
}

std::optional<SearchProblem> SearchConditions::problem() const
{
    // The order here is the order of the checks, so a problem with 委嘱者 is reported first.
    const std::array<NamedText, 5> texts{{
        {&client, SearchField::Client, u"委嘱者"_s},
        {&address, SearchField::Address, u"住所"_s},
        {&contents, SearchField::Contents, u"内容"_s},
        {&disposal, SearchField::Disposal, u"処理"_s},
        {&charge, SearchField::Charge, u"担当税理士"_s},
    }};
    for (const NamedText& text : texts) {
        // Only a text that folds to a non-empty key counts as typed beside 空欄.
        if (text.condition->blank && !TextFolding::searchKey(text.condition->text).isEmpty())
            return SearchProblem{
                text.field, u"%1は「空欄」を選んだときは文字を入力できません。"_s.arg(text.name)};
    }
    // Validity comes before order, so the order check below only ever compares two possible dates.
    if (doneFrom && !doneFrom->isPossible())
        return SearchProblem{SearchField::DoneFrom,
                             u"業務処理日付の始めの日付が正しくありません。"_s};
    if (doneTo && !doneTo->isPossible())
        return SearchProblem{SearchField::DoneTo,
                             u"業務処理日付の終わりの日付が正しくありません。"_s};
    if (doneFrom && doneTo && *doneTo < *doneFrom)
        return SearchProblem{SearchField::DoneTo,
                             u"業務処理日付の終わりの日付が始めの日付より前です。"_s};
    // A year is checked for range only; the order check follows once both ends are possible.
    if (yearFrom && !Era::isPossibleYear(*yearFrom))
        return SearchProblem{
            SearchField::YearFrom,
            u"業務処理年分の始めの年は%1から%2までの数で入力してください。"_s.arg(YearFirst).arg(
                YearLast)};
    if (yearTo && !Era::isPossibleYear(*yearTo))
        return SearchProblem{
            SearchField::YearTo,
            u"業務処理年分の終わりの年は%1から%2までの数で入力してください。"_s.arg(YearFirst).arg(
                YearLast)};
    if (yearFrom && yearTo && *yearTo < *yearFrom)
        return SearchProblem{SearchField::YearTo,
                             u"業務処理年分の終わりの年が始めの年より前です。"_s};
    return std::nullopt;
}

QString SearchConditions::describe(Era::Style style) const
{
    QStringList parts;
    const auto text = [&parts](const QString& name, const TextCondition& condition) {
        // Blank is tested first, so 空欄 is shown even when text is also present.
        if (condition.blank)
            parts << name + u" 空欄"_s;
        else if (condition.isSet())
            parts << name + u"「"_s + shownText(condition.text) + u"」"_s;
    };
    const auto date = [style](const std::optional<StoredDate>& d) -> std::optional<QString> {
        if (!d)
            return std::nullopt;
        return Era::date(d->year, d->month, d->day, style);
    };
    const auto year = [style](const std::optional<qint16>& y) -> std::optional<QString> {
        if (!y)
            return std::nullopt;
        return yearText(*y, style);
    };

    text(u"委嘱者"_s, client);
    text(u"住所"_s, address);
    // Parts follow this fixed order, whichever of them are set.
    if (doneFrom || doneTo)
        parts << u"業務処理日付 "_s + range(date(doneFrom), date(doneTo));
    if (yearFrom || yearTo)
        parts << u"業務処理年分 "_s + range(year(yearFrom), year(yearTo));
    text(u"内容"_s, contents);
    text(u"処理"_s, disposal);
    text(u"担当税理士"_s, charge);
    static const std::array<QString, 3> kinds{u"１号"_s, u"２号"_s, u"３号"_s};
    QStringList ticked;
    for (std::size_t i = 0; i < devision.size(); ++i) {
        if (devision[i])
            ticked << kinds[i];
    }
    if (!ticked.isEmpty())
        parts << u"業務区分 "_s + ticked.join(u"・"_s);
    if (clientKind != ClientKind::Any)
        parts << (clientKind == ClientKind::Corporation ? u"法人"_s : u"個人"_s);
    if (attachment != Attachment::Any)
        parts << u"添付書面 "_s + (attachment == Attachment::Attached ? u"有"_s : u"無"_s);
    // Listed although isEmpty ignores it, so a line may hold 削除したものも含む alone.
    if (includeDeleted)
        parts << u"削除したものも含む"_s;
    if (parts.isEmpty())
        return u"絞込条件：なし"_s;
    return u"絞込条件："_s + parts.join(u"、"_s);
}
