#pragma once

#include "core/print/Era.h"

#include <QString>
#include <QStringView>

#include <array>
#include <compare>
#include <optional>

// A date as the ledger stores it: the bare Heisei year (15 for 平成15年, also past 平成31年 for
// dates of Reiwa), the month and the day.
struct StoredDate final {
    qint16 year = 0;
    qint16 month = 0;
    qint16 day = 0;

    // Year, then month, then day.
    auto operator<=>(const StoredDate&) const = default;

    bool isPossible() const { return Era::isPossibleDate(year, month, day); }

    // "Y.M.D" in stored numbers ("30.4.1"; full-width digits and "/" are taken too). Nothing
    // when the text is not three whole numbers; whether they make a date is isPossible().
    static std::optional<StoredDate> parse(QStringView text);
};

// A text field's condition: part of its text, or that it is blank (空欄).
struct TextCondition final {
    QString text; // as the clerk typed it; compared by its search key (TextFolding)
    bool blank = false;

    // Whether it says anything: blank, or a text whose search key is not empty (a text of
    // spaces alone is no condition).
    bool isSet() const;
};

// Which field of the 絞込 dialog a problem is about.
enum class SearchField {
    Client,
    Address,
    DoneFrom,
    DoneTo,
    YearFrom,
    YearTo,
    Contents,
    Disposal,
    Charge,
};

struct SearchProblem final {
    SearchField field;
    QString message;
};

// What the clerk asks 絞込 for. A record is found when it meets every condition that is set;
// a condition left empty is no condition, so no conditions at all find every live record.
//
// Texts: the record's field contains the typed text, both compared by their search keys
// (TextFolding: NFKC, case, white space anywhere, hiragana and katakana), or, with blank, the
// field's key is empty (nothing but spaces and line breaks).
// Dates and years: stored numbers compared as numbers, the dates by year, month and day in that
// order; both ends belong to the range, and either end may be left open. A record whose numbers
// are no date (平成30年4月31日, month 0, a year outside 1..99, see Era::isPossibleDate) is never
// inside a range, whatever its numbers: the clerk cannot say on which side of an end it lies.
// 業務区分: each kind asked for must be ticked (any value but 0, as the list shows it);
// 法人/個人 and 添付書面 are as the list shows them: 法人 when IsCorporation is selected, else
// 個人; 有 when AppendLetter is selected, else 無.
// Deleted records (Deleted not 0) are found only with includeDeleted.
struct SearchConditions final {
    enum class ClientKind { Any, Corporation, Individual };
    enum class Attachment { Any, Attached, NotAttached };

    TextCondition client;                       // 委嘱者 (EntrustName)
    TextCondition address;                      // 住所 (EntrustAddr)
    std::optional<StoredDate> doneFrom, doneTo; // 業務処理日付 (DoneYear, DoneMonth, DoneDay)
    std::optional<qint16> yearFrom, yearTo;     // 業務処理年分 (WorkYear)
    TextCondition contents;                     // 内容 (WorkContents)
    TextCondition disposal;                     // 処理 (WorkDisposal)
    TextCondition charge;                       // 担当税理士 (ChargeName)
    std::array<bool, 3> devision{};             // 業務区分 １号, ２号, ３号
    ClientKind clientKind = ClientKind::Any;
    Attachment attachment = Attachment::Any;
    bool includeDeleted = false; // 削除したものも含める

    // Whether no condition is set (includeDeleted is no condition: it widens, never narrows).
    bool isEmpty() const;

    // The first condition that cannot be searched for: a date that is no date, a year outside
    // 1..99, a range whose end lies before its start, a text typed beside 空欄.
    std::optional<SearchProblem> problem() const;

    // The conditions as one line for the header of a printout, e.g.
    // "絞込条件：委嘱者「山田太郎」、業務処理日付 平成30年4月1日～平成30年6月30日、法人";
    // "絞込条件：なし" when none is set. Texts are shown as typed, white space runs as one space.
    QString describe(Era::Style style = Era::Style::KeepHeisei) const;
};
