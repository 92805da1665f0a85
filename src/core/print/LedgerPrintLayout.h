#pragma once

#include "core/office/OfficeRecord.h"
#include "core/print/Era.h"
#include "core/store/LedgerRecord.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// The printed ledger (税理士業務処理簿) laid out on pages: which rows go on which page, the lines
// of every cell, the header that every page repeats. Everything here is worked out from the
// records, the office data and the options alone; the painter draws what it is given.
namespace LedgerPrint {

enum class Order {
    Registration, // 登録順: record order, as the list shows them
    ByClient,     // 委嘱者別: grouped by client name, each group by processing date
};

struct Options final {
    Order order = Order::Registration;
    bool withDeleted = false; // 削除したレコードを含める
    Era::Style era = Era::Style::ToReiwa;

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

// The printed texts of a record's cells, in column order: pad spaces dropped, 業務区分 as the
// list writes it, the dates and the work period in the chosen era.
std::array<QString, ColumnCount> cellTexts(const LedgerRecord& record, Era::Style style);

// A retirement text of the office data as the header prints it: 平成15年3月31退職 becomes
// 平成15年3月31日退職 (or its Reiwa date); a text of another form is printed as it stands.
QString retirementText(const QString& stored, Era::Style style);

// The page in points (1/72 inch): A4 landscape with 10 mm margins. The body font follows from
// the columns: the table fills the width between the margins, and a half-width cell is half the
// font size.
struct Geometry final {
    double pageWidth = 841.89;
    double pageHeight = 595.28;
    double margin = 28.35;
    double titleSize = 14;
    double lineSpacing = 1.3; // line height over font size

    static int tableWidth(); // in half-width cells, a padding cell per column included
    double cell() const { return (pageWidth - 2 * margin) / tableWidth(); }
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
    QList<HeaderLine> lines; // 作成期間, then 作成者 with the office and the accountants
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
    // The lines of this row on this page: a row taller than a page goes on over the next.
    int firstLine = 0;
    int lineCount = 0;

    // Every line of the row, wherever it is printed.
    int totalLines() const;
};

struct Page final {
    QList<Row> rows;
};

struct Document final {
    Geometry geometry;
    Options options;
    Header header;
    std::array<QStringList, ColumnCount> tableHeader; // each column heading's lines
    int tableHeaderLines = 1;
    int bodyLines = 0; // lines of rows a page holds
    qint32 recordCount = 0;
    QList<Page> pages; // at least one, empty when no record is printed

    // "n / N" for the page of index (0-based).
    QString pageNumber(int index) const;
};

inline const QString Title = QStringLiteral("税理士業務処理簿（法第41条及び第48条の16）");

// The header without painting: the period and the office's creators, or blanks to be filled by
// hand where there is no office data, and for the period when its years are 0.
Header header(const std::optional<OfficeRecord>& office, Era::Style style, int width);

// The records of a file (record n at index n - 1) laid out on pages.
Document layOut(const QList<LedgerRecord>& records, const std::optional<OfficeRecord>& office,
                const Options& options, const Geometry& geometry = Geometry());

} // namespace LedgerPrint
