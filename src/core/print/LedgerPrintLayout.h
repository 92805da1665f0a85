#pragma once

#include "core/office/OfficeRecord.h"
#include "core/print/Era.h"
#include "core/store/LedgerRecord.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>

// The printed ledger (税理士業務処理簿) laid out on pages: which rows go on which page, the lines
// of every cell, the header that every page repeats. Everything here is worked out from the
// records, the office data and the options alone; the painter draws what it is given. Every
// mark on the page is read as a statement of the office, so nothing is printed that the records
// and the office data do not say.
namespace LedgerPrint {

enum class Order {
    Registration, // 登録順: record order, as the list shows them
    ByClient,     // 委嘱者別: grouped by client, each group in record order
};

struct Options final {
    Order order = Order::Registration;
    bool withDeleted = false; // 削除したレコードを含める
    Era::Style era = Era::Style::ToReiwa;
    // The book of the work an assistant accountant took on in his own name (税理士法施行規則
    // 第1条の2): the header's box is ticked.
    bool ownCommission = false;

    bool operator==(const Options&) const = default;
};

enum class Align { Left, Center, Right };

// The list's columns without its hidden deletion column, each with its printed width in
// half-width cells (TextWidth).
struct Column final {
    QString header;
    int width;
    Align align;
};
inline constexpr int ColumnCount = 14;
const std::array<Column, ColumnCount>& columns();

// What the option 社員/開業 of a record means depends on the office: a member of a corporation
// or the practising accountant of an individual practice. Without office data it is not known.
enum class OfficeKind { Corporation, Individual, Unknown };
OfficeKind officeKindOf(const std::optional<OfficeRecord>& office);

// The printed texts of a record's cells, in column order: pad spaces dropped, 業務区分 as the
// list writes it, the dates and the work period in the chosen era (numbers that are no date as
// stored, marked), an option pair that holds neither choice blank.
std::array<QString, ColumnCount> cellTexts(const LedgerRecord& record, Era::Style style,
                                           OfficeKind kind);

// A retirement text of the office data as the header prints it: 平成15年3月31退職 becomes
// 平成15年3月31日退職 (or its Reiwa date); a text of another form is printed as it stands.
QString retirementText(const QString& stored, Era::Style style);

inline constexpr double PointsPerMillimetre = 72.0 / 25.4;

// The page in points (1/72 inch): A4 landscape, 10 mm margins and 20 mm on the left for
// binding (two-hole punching). The body font follows from the columns: the table fills the
// width between the margins, and a half-width cell is half the font size.
struct Geometry final {
    double pageWidth = 841.89;
    double pageHeight = 595.28;
    double margin = 10 * PointsPerMillimetre;        // top, right and bottom
    double bindingMargin = 20 * PointsPerMillimetre; // left
    double titleSize = 14;
    double lineSpacing = 1.3; // line height over font size

    static int tableWidth(); // in half-width cells, a padding cell per column included
    double left() const { return bindingMargin; }
    double right() const { return pageWidth - margin; }
    double cell() const { return (right() - left()) / tableWidth(); }
    double fontSize() const { return 2 * cell(); }
    double lineHeight() const { return fontSize() * lineSpacing; }
    double titleHeight() const { return titleSize * 1.6; }
    double contentHeight() const { return pageHeight - 2 * margin; }
};

// A piece of a header line: a text, or a blank to be filled in by hand (drawn as a rule).
struct Segment final {
    QString text;
    int blank = 0; // the blank's width in half-width cells; 0 for a text

    bool operator==(const Segment&) const = default;
};
using HeaderLine = QList<Segment>;

struct Header final {
    QString title;
    // 作成期間; 作成者 with the office and its accountants under the form's captions; the
    // form's box for an assistant's own commission; what the reader must know of the book.
    QList<HeaderLine> lines;
    bool marked = false; // a date of the office data is no date (Era::Mark)
};

// One row of the table, or the part of it that is on one page.
struct Row final {
    enum class Kind { Record, Heading };
    Kind kind = Kind::Record;
    qint32 recordNumber = 0; // the record's number in the file (record rows)
    bool deleted = false;
    // A heading repeated at the top of a page whose group began on an earlier page.
    bool continued = false;
    std::array<QStringList, ColumnCount> cells; // record rows: each cell's lines
    QStringList heading;                        // heading rows: the client's name and address
    QList<int> markedLines; // the lines that end with Era::Mark (a date that is no date)
    // The lines of this row on this page: a row taller than a page goes on over the next.
    int firstLine = 0;
    int lineCount = 0;

    // Every line of the row, wherever it is printed.
    int totalLines() const;
    // Whether a line of the row on this page carries Era::Mark.
    bool marked() const;
};

struct Page final {
    QList<Row> rows;
};

inline const QString Title = QStringLiteral("税理士業務処理簿（法第41条及び第48条の16）");
inline const QString OwnCommission =
    QStringLiteral("税理士法施行規則第1条の2に規定する所属税理士が自ら委嘱を受けた税理士業務");
inline const QString DeletedNote = QStringLiteral("（削除済みの記録を含む）");
inline const QString HeiseiNote = QStringLiteral("平成換算（令和元年5月1日以降も平成の年で表示）");
inline const QString Footnote =
    QStringLiteral("※ 記録されている数字のまま（日付として正しくありません）");

// What every page of a book repeats, and the book's pages once laid out.
struct Document final {
    Geometry geometry;
    Options options;
    Header header;
    std::array<QStringList, ColumnCount> tableHeader; // each column heading's lines
    int tableHeaderLines = 1;
    int bodyLines = 0; // lines of rows a page holds
    qint32 recordCount = 0;
    QList<Page> pages; // at least one, empty when no record is printed

    // "n / N" for the page of index (0-based) of count pages.
    static QString pageNumber(int index, qsizetype count);
    QString pageNumber(int index) const { return pageNumber(index, pages.size()); }
    // Whether the page carries the footnote on dates that are no dates.
    bool needsFootnote(const Page& page) const;
};

// The header without painting: the period and the office's creators, or blanks to be filled by
// hand where there is no office data, and for the period when its years are 0.
// deletedPrinted: deleted records are among the printed rows. chosenBy: how the printed records
// were chosen from the file ("絞込条件：…"), printed as the header's last lines; empty for a
// whole file.
Header header(const std::optional<OfficeRecord>& office, const Options& options, int width,
              bool deletedPrinted = false, const QString& chosenBy = QString());

// The records of a file: record n (from 1) of count.
struct Records final {
    qint32 count = 0;
    std::function<LedgerRecord(qint32)> read;
    // Only these record numbers, ascending, are printed when set (the rows 絞込 found); every
    // record otherwise. Numbers outside 1 to count are no record.
    std::optional<QList<qint32>> only;
    // How they were chosen, for the header; see header().
    QString chosenBy;

    static Records of(QList<LedgerRecord> records);
    // The bytes of a file as read: the count rounds the length, as every reader of the ledger
    // counts it, and a record cut short is read as far as it goes.
    static Records ofFile(QByteArray bytes);
};

// A ledger laid out for printing without holding its pages: construction goes through the
// records once to find where each page begins (the page count is known before the first page
// is drawn), and each page's rows are made from the records when the page is asked for. A copy
// shares the work done.
class Book final {
public:
    // kindWithoutOffice: what 社員/開業 means when there is no office data (the office window
    // still knows the kind when the office file cannot be read).
    Book(Records records, const std::optional<OfficeRecord>& office, const Options& options,
         const Geometry& geometry = Geometry(), OfficeKind kindWithoutOffice = OfficeKind::Unknown);

    // Everything of the document but its pages.
    const Document& frame() const;
    int pageCount() const;
    Page page(int index) const;
    // Every page laid out: for tests and small books.
    Document document() const;

private:
    struct Impl;
    std::shared_ptr<const Impl> m_impl;
};

// The records of a file (record n at index n - 1) laid out on pages.
Document layOut(const QList<LedgerRecord>& records, const std::optional<OfficeRecord>& office,
                const Options& options, const Geometry& geometry = Geometry(),
                OfficeKind kindWithoutOffice = OfficeKind::Unknown);

} // namespace LedgerPrint
