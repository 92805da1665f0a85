#include "core/print/LedgerPrintLayout.h"

#include "core/ledger/ListTexts.h"
#include "core/print/TextWidth.h"

#include <QCollator>
#include <QLocale>
#include <QMap>
#include <QRegularExpression>

#include <algorithm>
#include <limits>
#include <numeric>
#include <tuple>

using namespace Qt::Literals::StringLiterals;

namespace LedgerPrint {

namespace {

const QString Gap = u"\u3000"_s;                      // between a label and its value
const QString Indent = u"\u3000\u3000\u3000\u3000"_s; // under 作成者
const QString GroupGap = u"\u3000\u3000"_s;

// The list's column of each printed column (the list's column 1 is the hidden deletion flag).
constexpr std::array<int, ColumnCount> ListColumn{0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
constexpr int WorkPeriodCell = 5;
constexpr int DoneDateCell = 8;
constexpr int ProxyDateCell = 10;
constexpr int TurnNumCell = 0;

int rowLines(const std::array<QStringList, ColumnCount>& cells)
{
    int lines = 1;
    for (const QStringList& cell : cells)
        lines = std::max(lines, static_cast<int>(cell.size()));
    return lines;
}

// Breaks a line of tokens between tokens where it can, so a name stays on one line; a token
// wider than a line is broken between characters. Ideographic spaces at a break are dropped.
QStringList wrapTokens(const QStringList& tokens, int width)
{
    const auto trimmed = [](QString line) {
        while (line.endsWith(u'\u3000'))
            line.chop(1);
        return line;
    };
    QStringList lines;
    QString line;
    for (const QString& token : tokens) {
        if (!line.isEmpty() && TextWidth::of(line) + TextWidth::of(token) > width) {
            lines << trimmed(line);
            line.clear();
        }
        QString piece = line.isEmpty() ? token : line + token;
        if (line.isEmpty()) {
            while (piece.startsWith(u'\u3000'))
                piece.remove(0, 1);
        }
        if (TextWidth::of(piece) <= width) {
            line = piece;
            continue;
        }
        QStringList broken = TextWidth::wrap(piece, width);
        line = broken.takeLast();
        lines << broken;
    }
    if (!line.isEmpty() || lines.isEmpty())
        lines << trimmed(line);
    return lines;
}

HeaderLine textLine(const QString& text)
{
    return {Segment{text, 0}};
}

HeaderLine periodLine(const std::optional<OfficeRecord>& office, Era::Style style)
{
    const QString label = u"作成期間"_s + Gap + u"自"_s + Gap;
    // Years of at least 1 are all the office window accepts: 0 is no period at all.
    if (!office || (office->period.PeriodFromYear == 0 && office->period.PeriodToYear == 0)) {
        // Blanks for a date written by hand: year, month and day.
        const auto blankDate = [](HeaderLine& line) {
            line << Segment{{}, 8} << Segment{u"年"_s, 0} << Segment{{}, 4} << Segment{u"月"_s, 0}
                 << Segment{{}, 4} << Segment{u"日"_s, 0};
        };
        HeaderLine line{Segment{label, 0}};
        blankDate(line);
        line << Segment{Gap + u"至"_s + Gap, 0};
        blankDate(line);
        return line;
    }
    const Period& p = office->period;
    return textLine(label + Era::date(p.PeriodFromYear, p.PeriodFromMonth, p.PeriodFromDay, style) +
                    Gap + u"至"_s + Gap +
                    Era::date(p.PeriodToYear, p.PeriodToMonth, p.PeriodToDay, style));
}

// The accountants as the office window groups them: slots 1-4, 5-8 and 9-12 under the captions
// of the office kind. An individual practice has no third group (the window hides it).
QStringList accountantTokens(const OfficeRecord& office, Era::Style style)
{
    const QStringList captions =
        office.OfficeKind ? QStringList{u"代表社員税理士"_s, u"社員税理士"_s, u"補助税理士"_s}
                          : QStringList{u"開業税理士"_s, u"補助税理士"_s};
    QStringList tokens;
    for (qsizetype group = 0; group < captions.size(); ++group) {
        QStringList names;
        for (std::size_t slot = static_cast<std::size_t>(group) * 4;
             slot < static_cast<std::size_t>(group + 1) * 4; ++slot) {
            const QString name = office.AccountantName[slot].trimmed();
            if (name.isEmpty())
                continue;
            const QString retired = office.RetireText[slot].trimmed();
            names << (retired.isEmpty()
                          ? name
                          : name + u"（"_s + retirementText(retired, style) + u"）"_s);
        }
        if (names.isEmpty())
            continue;
        if (!tokens.isEmpty())
            tokens.last() += GroupGap;
        tokens << captions[group] + Gap;
        for (qsizetype i = 0; i < names.size(); ++i)
            tokens << names[i] + (i + 1 < names.size() ? u"、"_s : QString());
    }
    return tokens;
}

QString headingText(const QString& name, const QString& address, bool continued)
{
    QString oneLineAddress = address;
    oneLineAddress.replace(u"\r\n"_s, Gap);
    oneLineAddress.replace(u'\n', Gap);
    oneLineAddress.replace(u'\r', Gap);
    return u"委嘱者"_s + Gap + name + (continued ? u"（続き）"_s : QString()) + GroupGap +
           u"住所"_s + Gap + TextWidth::withoutPad(oneLineAddress);
}

Row recordRow(const LedgerRecord& record, qint32 number, Era::Style style)
{
    Row row;
    row.kind = Row::Kind::Record;
    row.recordNumber = number;
    row.deleted = record.Deleted != 0;
    const auto texts = cellTexts(record, style);
    for (int c = 0; c < ColumnCount; ++c) {
        const auto i = static_cast<std::size_t>(c);
        row.cells[i] = TextWidth::wrap(texts[i], columns()[i].width);
    }
    if (row.deleted)
        row.cells[TurnNumCell] << u"削除"_s;
    row.lineCount = row.totalLines();
    return row;
}

Row headingRow(const QString& name, const QString& address, bool continued)
{
    Row row;
    row.kind = Row::Kind::Heading;
    row.continued = continued;
    row.heading =
        TextWidth::wrap(headingText(name, address, continued), Geometry::tableWidth() - 1);
    row.lineCount = row.totalLines();
    return row;
}

// Fills pages with rows: a row that does not fit goes to the next page whole, unless it is
// taller than a page; a group heading stays with the first line of its group's first record;
// a group that goes on over a page break starts the new page with its heading again.
class Paginator final {
public:
    explicit Paginator(int capacity) : m_capacity(std::max(capacity, 1)) { m_pages.append(Page{}); }

    void startGroup(const QString& name, const QString& address)
    {
        m_groupName = name;
        m_groupAddress = address;
        m_inGroup = true;
        m_headingPending = true;
    }

    void add(const Row& row)
    {
        if (m_headingPending) {
            // The heading goes to the next page with the group's first record when the record
            // would not fit below it.
            m_headingPending = false;
            const Row heading = headingRow(m_groupName, m_groupAddress, false);
            const int keep = heading.lineCount + std::min(row.lineCount, room());
            if (m_used > 0 && m_used + keep > m_capacity)
                newPage(false);
            place(heading);
        }
        // A row that fits on a fresh page is never split.
        if (m_used + row.lineCount > m_capacity && row.lineCount <= room())
            newPage(true);
        Row rest = row;
        while (m_used + rest.lineCount > m_capacity) {
            // Always at least a line on a fresh page, so a page too small for anything still
            // moves on.
            const int free = std::max(m_capacity - m_used, m_fresh ? 1 : 0);
            if (free > 0) {
                Row part = rest;
                part.lineCount = free;
                place(part);
                rest.firstLine += free;
                rest.lineCount -= free;
            }
            newPage(true);
        }
        place(rest);
    }

    QList<Page> pages() { return std::move(m_pages); }

private:
    // The lines a fresh page has for records: a group's page repeats its heading first.
    int room() const
    {
        return m_capacity -
               (m_inGroup ? headingRow(m_groupName, m_groupAddress, true).lineCount : 0);
    }

    void newPage(bool repeatHeading)
    {
        m_pages.append(Page{});
        m_used = 0;
        if (repeatHeading && m_inGroup)
            place(headingRow(m_groupName, m_groupAddress, true));
        m_fresh = true;
    }

    void place(const Row& row)
    {
        m_pages.last().rows.append(row);
        m_used += row.lineCount;
        m_fresh = false;
    }

    int m_capacity;
    int m_used = 0;
    bool m_fresh = true; // nothing on the page yet but a repeated heading
    QList<Page> m_pages;
    bool m_inGroup = false;
    bool m_headingPending = false;
    QString m_groupName;
    QString m_groupAddress;
};

} // namespace

const std::array<Column, ColumnCount>& columns()
{
    // The headings are the list's; the widths hold the list's texts without their pad spaces
    // (a date takes 16 cells, the longest content 14) and wrap the long texts in two or three
    // lines.
    static const std::array<Column, ColumnCount> table = [] {
        constexpr std::array<int, ColumnCount> widths{8,  10, 6, 26, 20, 14, 14,
                                                      10, 16, 4, 16, 4,  12, 32};
        constexpr std::array<Align, ColumnCount> aligns{
            Align::Right,  Align::Left,   Align::Left, Align::Left,   Align::Left,
            Align::Left,   Align::Left,   Align::Left, Align::Center, Align::Center,
            Align::Center, Align::Center, Align::Left, Align::Left};
        const QStringList headers = ListTexts::headerTexts();
        std::array<Column, ColumnCount> t{};
        for (std::size_t i = 0; i < t.size(); ++i)
            t[i] = Column{headers[ListColumn[i]], widths[i], aligns[i]};
        return t;
    }();
    return table;
}

int Geometry::tableWidth()
{
    const auto& c = columns();
    return std::accumulate(c.begin(), c.end(), 0,
                           [](int sum, const Column& column) { return sum + column.width + 1; });
}

std::array<QString, ColumnCount> cellTexts(const LedgerRecord& record, Era::Style style)
{
    const QStringList list = ListTexts::rowTexts(record);
    std::array<QString, ColumnCount> texts;
    for (std::size_t i = 0; i < texts.size(); ++i)
        texts[i] = TextWidth::withoutPad(list[ListColumn[i]]);

    // The dates as the list writes them, in the era asked for.
    const bool corporation = record.IsCorporation == LedgerRecord::Selected;
    const QString unit = TextWidth::withoutPad(record.WorkYearUnit);
    texts[WorkPeriodCell] =
        corporation
            ? Era::eraYear(record.WorkYear, record.WorkMonth, 0, Era::Precision::Month, style)
                      .text() +
                  u"年%1"_s.arg(record.WorkMonth) + unit
            : Era::eraYear(record.WorkYear, 0, 0, Era::Precision::Year, style).text() + unit;
    texts[DoneDateCell] = Era::date(record.DoneYear, record.DoneMonth, record.DoneDay, style);
    texts[ProxyDateCell] = record.ProxyYear == 0 ? QString()
                                                 : Era::date(record.ProxyYear, record.ProxyMonth,
                                                             record.ProxyDay, style);
    return texts;
}

QString retirementText(const QString& stored, Era::Style style)
{
    // As the retirement-date dialog composes it, digits as typed (full-width ones too), with or
    // without 日 after the day.
    static const QRegularExpression pattern(
        u"^平成([0-9０-９]{1,5})年([0-9０-９]{1,2})月([0-9０-９]{1,2})日?退職$"_s);
    const QString text = stored.trimmed();
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return text;
    const auto number = [&match](int group) {
        int value = 0;
        for (const QChar c : match.capturedView(group))
            value = value * 10 + c.digitValue();
        return value;
    };
    const int year = number(1);
    if (year > std::numeric_limits<qint16>::max())
        return text;
    return Era::date(static_cast<qint16>(year), static_cast<qint16>(number(2)),
                     static_cast<qint16>(number(3)), style) +
           u"退職"_s;
}

int Row::totalLines() const
{
    return kind == Kind::Heading ? std::max(1, static_cast<int>(heading.size())) : rowLines(cells);
}

QString Document::pageNumber(int index) const
{
    return u"%1 / %2"_s.arg(index + 1).arg(pages.size());
}

Header header(const std::optional<OfficeRecord>& office, Era::Style style, int width)
{
    Header h;
    h.title = Title;
    h.lines << periodLine(office, style);

    const QString creator = u"作成者"_s + Gap;
    if (!office) {
        const QString addressLabel = creator + u"事務所所在地"_s + Gap;
        h.lines << HeaderLine{Segment{addressLabel, 0}, Segment{{}, 60}};
        h.lines << HeaderLine{Segment{Indent + u"税理士法人名・事務所名"_s + Gap, 0},
                              Segment{{}, 48}};
        const QString namesLabel = Indent + u"税理士名（退職者は退職年月日）"_s + Gap;
        h.lines << HeaderLine{Segment{namesLabel, 0},
                              Segment{{}, width - TextWidth::of(namesLabel)}};
        h.lines << HeaderLine{Segment{Indent, 0}, Segment{{}, width - TextWidth::of(Indent)}};
        return h;
    }

    h.lines << textLine(creator + u"事務所所在地"_s + Gap + office->OfficeAddress.trimmed());
    h.lines << textLine(Indent + (office->OfficeKind ? u"税理士法人名"_s : u"税理士事務所名"_s) +
                        Gap + office->OfficeName.trimmed());
    const QStringList tokens = accountantTokens(*office, style);
    if (tokens.isEmpty()) {
        const QString namesLabel = Indent + u"税理士名"_s + Gap;
        h.lines << HeaderLine{Segment{namesLabel, 0},
                              Segment{{}, width - TextWidth::of(namesLabel)}};
        return h;
    }
    for (const QString& line : wrapTokens(tokens, width - TextWidth::of(Indent)))
        h.lines << textLine(Indent + line);
    return h;
}

Document layOut(const QList<LedgerRecord>& records, const std::optional<OfficeRecord>& office,
                const Options& options, const Geometry& geometry)
{
    Document doc;
    doc.geometry = geometry;
    doc.options = options;
    doc.header = header(office, options.era, Geometry::tableWidth());
    for (std::size_t i = 0; i < doc.tableHeader.size(); ++i)
        doc.tableHeader[i] = TextWidth::wrap(columns()[i].header, columns()[i].width);
    doc.tableHeaderLines = rowLines(doc.tableHeader);

    // Title, header lines, half a line's gap, the table's heading, the rows, and a line for the
    // page number below them.
    const double used =
        geometry.titleHeight() +
        (doc.header.lines.size() + 0.5 + doc.tableHeaderLines + 1.5) * geometry.lineHeight();
    doc.bodyLines =
        static_cast<int>((geometry.contentHeight() - used) / geometry.lineHeight() + 1e-9);

    QList<qint32> printed; // record numbers, 1-based
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (options.withDeleted || records[i].Deleted == 0)
            printed << static_cast<qint32>(i + 1);
    }
    doc.recordCount = static_cast<qint32>(printed.size());

    Paginator paginator(doc.bodyLines);
    const auto recordOf = [&records](qint32 number) -> const LedgerRecord& {
        return records[number - 1];
    };
    if (options.order == Order::Registration) {
        for (const qint32 number : printed)
            paginator.add(recordRow(recordOf(number), number, options.era));
        doc.pages = paginator.pages();
        return doc;
    }

    // 委嘱者別: a group per client name, in the order of a Japanese collation, its records by
    // processing date and, on the same day, by record number.
    QMap<QString, QList<qint32>> groups;
    for (const qint32 number : printed)
        groups[TextWidth::withoutPad(recordOf(number).EntrustName).trimmed()] << number;
    QStringList names = groups.keys();
    QCollator collator{QLocale(QLocale::Japanese, QLocale::Japan)};
    std::stable_sort(names.begin(), names.end(), [&collator](const QString& a, const QString& b) {
        return collator.compare(a, b) < 0;
    });
    for (const QString& name : names) {
        QList<qint32>& numbers = groups[name];
        std::stable_sort(numbers.begin(), numbers.end(), [&recordOf](qint32 a, qint32 b) {
            const LedgerRecord& ra = recordOf(a);
            const LedgerRecord& rb = recordOf(b);
            return std::tuple(ra.DoneYear, ra.DoneMonth, ra.DoneDay, a) <
                   std::tuple(rb.DoneYear, rb.DoneMonth, rb.DoneDay, b);
        });
        // The client's latest address heads the group.
        paginator.startGroup(name, recordOf(numbers.last()).EntrustAddr);
        for (const qint32 number : numbers)
            paginator.add(recordRow(recordOf(number), number, options.era));
    }
    doc.pages = paginator.pages();
    return doc;
}

} // namespace LedgerPrint
