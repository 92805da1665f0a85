#include "core/print/LedgerPrintLayout.h"

#include "core/ledger/ListTexts.h"
#include "core/print/ClientKey.h"
#include "core/print/TextWidth.h"
#include "core/store/LedgerFile.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <limits>
#include <numeric>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace LedgerPrint {

namespace {

const QString Gap = u"\u3000"_s;                      // between a label and its value
const QString Indent = u"\u3000\u3000\u3000\u3000"_s; // under 作成者
const QString GroupGap = u"\u3000\u3000"_s;
const QString Geta = u"\u3013"_s; // 〓: a byte that is not code page 932

// The list's column of each printed column: all but the list's hidden deletion flag.
constexpr std::array<int, ColumnCount> ListColumn{
    ListTexts::TurnNumColumn,      ListTexts::DevisionColumn,     ListTexts::CorporationColumn,
    ListTexts::EntrustAddrColumn,  ListTexts::EntrustNameColumn,  ListTexts::WorkPeriodColumn,
    ListTexts::WorkContentsColumn, ListTexts::WorkDisposalColumn, ListTexts::DoneDateColumn,
    ListTexts::AppendLetterColumn, ListTexts::ProxyDateColumn,    ListTexts::ChargeColumn,
    ListTexts::ChargeNameColumn,   ListTexts::RemarksColumn};
constexpr std::size_t TurnNumCell = 0;
constexpr std::size_t KindCell = 2;
constexpr std::size_t WorkPeriodCell = 5;
constexpr std::size_t DoneDateCell = 8;
constexpr std::size_t AppendCell = 9;
constexpr std::size_t ProxyDateCell = 10;
constexpr std::size_t ChargeCell = 11;

// A stored text as printed: a byte the code page does not know as 〓, the pad spaces gone.
QString printedText(const QString& stored)
{
    QString text = TextWidth::withoutPad(stored);
    text.replace(QChar(0xFFFD), Geta);
    return text;
}

// An option pair prints the choice it holds, and nothing when it holds neither. A pair that
// holds both (no window writes one) prints both: the record says both.
QString optionPair(qint16 first, qint16 second, const QString& firstText, const QString& secondText)
{
    const bool a = first == LedgerRecord::Selected;
    const bool b = second == LedgerRecord::Selected;
    if (a && b)
        return firstText + u"・"_s + secondText;
    return a ? firstText : b ? secondText : QString();
}

QString chargeText(OfficeKind kind)
{
    switch (kind) {
    case OfficeKind::Corporation:
        return u"社員"_s;
    case OfficeKind::Individual:
        return u"開業"_s;
    case OfficeKind::Unknown:
        break;
    }
    return u"社員又は開業"_s;
}

bool monthInWorkPeriod(const LedgerRecord& record)
{
    // A corporation's period is a closing month (月期); so is one whose kind was never chosen
    // but whose unit says so.
    if (record.IsCorporation == LedgerRecord::Selected)
        return true;
    return record.IsIndividual != LedgerRecord::Selected &&
           TextWidth::withoutPad(record.WorkYearUnit).trimmed() == u"月期"_s;
}

bool workPeriodPossible(const LedgerRecord& record)
{
    return Era::isPossibleYear(record.WorkYear) &&
           (!monthInWorkPeriod(record) || Era::isPossibleMonth(record.WorkMonth));
}

QString workPeriodText(const LedgerRecord& record, Era::Style style)
{
    const QString unit = printedText(record.WorkYearUnit);
    const bool withMonth = monthInWorkPeriod(record);
    if (!workPeriodPossible(record)) {
        return (withMonth ? u"平成%1年%2"_s.arg(record.WorkYear).arg(record.WorkMonth)
                          : u"平成%1"_s.arg(record.WorkYear)) +
               unit + Era::Mark;
    }
    if (withMonth)
        return Era::eraYear(record.WorkYear, record.WorkMonth, 0, Era::Precision::Month, style)
                   .text() +
               u"年%1"_s.arg(record.WorkMonth) + unit;
    return Era::eraYear(record.WorkYear, 0, 0, Era::Precision::Year, style).text() + unit;
}

// The cells whose date is printed as stored numbers with the mark.
std::array<bool, ColumnCount> markedCells(const LedgerRecord& record)
{
    std::array<bool, ColumnCount> marked{};
    marked[WorkPeriodCell] = !workPeriodPossible(record);
    marked[DoneDateCell] = !Era::isPossibleDate(record.DoneYear, record.DoneMonth, record.DoneDay);
    marked[ProxyDateCell] =
        record.ProxyYear != 0 &&
        !Era::isPossibleDate(record.ProxyYear, record.ProxyMonth, record.ProxyDay);
    return marked;
}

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

// A date of the office data as printed; marked is set when its numbers are no date.
QString officeDate(qint16 year, qint16 month, qint16 day, Era::Style style, bool& marked)
{
    if (!Era::isPossibleDate(year, month, day))
        marked = true;
    return Era::date(year, month, day, style);
}

HeaderLine periodLine(const std::optional<OfficeRecord>& office, Era::Style style, bool& marked)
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
    return textLine(
        label + officeDate(p.PeriodFromYear, p.PeriodFromMonth, p.PeriodFromDay, style, marked) +
        Gap + u"至"_s + Gap +
        officeDate(p.PeriodToYear, p.PeriodToMonth, p.PeriodToDay, style, marked));
}

// A retirement text as printed; marked is set when its date is no date.
QString retirement(const QString& stored, Era::Style style, bool& marked)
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
    return officeDate(static_cast<qint16>(year), static_cast<qint16>(number(2)),
                      static_cast<qint16>(number(3)), style, marked) +
           u"退職"_s;
}

// The accountants of a run of slots: each name, with its retirement date when it has one.
QStringList namesOf(const OfficeRecord& office, std::size_t first, Era::Style style, bool& marked)
{
    QStringList names;
    for (std::size_t slot = first; slot < first + 4; ++slot) {
        const QString name = office.AccountantName[slot].trimmed();
        if (name.isEmpty())
            continue;
        const QString retired = office.RetireText[slot].trimmed();
        names << (retired.isEmpty()
                      ? name
                      : name + u"（"_s + retirement(retired, style, marked) + u"）"_s);
    }
    return names;
}

// A group of names under one of the form's captions, with what the office file tells apart
// within it (代表社員 and 社員): its label goes with its first name.
struct NameGroup final {
    QString label;
    QStringList names;
};

// A caption and its names: the names go on after the caption and wrap under their first one,
// never under another caption.
QList<HeaderLine> captionLines(const QString& caption, const QList<NameGroup>& groups, int width)
{
    const QString prefix = Indent + caption;
    QStringList tokens;
    for (const NameGroup& group : groups) {
        if (group.names.isEmpty())
            continue;
        if (!tokens.isEmpty())
            tokens.last() += GroupGap;
        for (qsizetype i = 0; i < group.names.size(); ++i) {
            QString token = group.names[i] + (i + 1 < group.names.size() ? u"、"_s : QString());
            if (i == 0 && !group.label.isEmpty())
                token = group.label + Gap + token;
            tokens << token;
        }
    }
    if (tokens.isEmpty())
        return {textLine(prefix)};
    const int hanging = TextWidth::of(prefix + Gap);
    const QString under = Gap.repeated(hanging / 2);
    QList<HeaderLine> lines;
    for (const QString& line : wrapTokens(tokens, width - hanging))
        lines << textLine((lines.isEmpty() ? prefix + Gap : under) + line);
    return lines;
}

QString headingText(const QString& name, const QString& address, bool continued)
{
    QString oneLineAddress = address;
    oneLineAddress.replace(u"\r\n"_s, Gap);
    oneLineAddress.replace(u'\n', Gap);
    oneLineAddress.replace(u'\r', Gap);
    return u"委嘱者"_s + Gap + name + (continued ? u"（続き）"_s : QString()) + GroupGap +
           u"住所"_s + Gap + oneLineAddress;
}

Row recordRow(const LedgerRecord& record, qint32 number, Era::Style style, OfficeKind kind)
{
    Row row;
    row.kind = Row::Kind::Record;
    row.recordNumber = number;
    row.deleted = record.Deleted != 0;
    const auto texts = cellTexts(record, style, kind);
    const auto marked = markedCells(record);
    for (std::size_t c = 0; c < ColumnCount; ++c) {
        row.cells[c] = TextWidth::wrap(texts[c], columns()[c].width);
        // The mark ends its text, so it is on the cell's last line.
        if (marked[c])
            row.markedLines << static_cast<int>(row.cells[c].size()) - 1;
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

// A client of 委嘱者別: its name and address as the first of its records has them, and the
// lines of its heading.
struct Client final {
    QString name;
    QString address;
    int headingLines = 1;
    int continuedLines = 1;
};

// What goes into the table in print order: a record, or the heading of a client.
struct Item final {
    qint32 record = 0; // the record's number; 0 for a heading
    qint32 client = -1;
};

// The part of an item that is on a page.
struct Placement final {
    qint32 item = 0;
    int firstLine = 0;
    int lineCount = 0;
    bool continued = false; // a heading repeated on a page its client's group goes on over
};

// Fills pages with items: an item that does not fit goes to the next page whole, unless it is
// taller than a page; a client's heading stays with the first line of its first record; a
// group that goes on over a page break starts the new page with its heading again.
class Paginator final {
public:
    Paginator(int capacity, const std::vector<Client>& clients)
        : m_capacity(std::max(capacity, 1)), m_clients(clients)
    {
        m_pageStarts.push_back(0);
    }

    void startGroup(qint32 headingItem, qint32 client)
    {
        m_headingItem = headingItem;
        m_client = client;
        m_headingPending = true;
    }

    void add(qint32 item, int lineCount)
    {
        if (m_headingPending) {
            // The heading goes to the next page with the group's first record when the record
            // would not fit below it.
            m_headingPending = false;
            const int heading = clientOf().headingLines;
            const int keep = heading + std::min(lineCount, room());
            if (m_used > 0 && m_used + keep > m_capacity)
                newPage(false);
            place({m_headingItem, 0, heading, false});
        }
        // An item that fits on a fresh page is never split.
        if (m_used + lineCount > m_capacity && lineCount <= room())
            newPage(true);
        Placement rest{item, 0, lineCount, false};
        while (m_used + rest.lineCount > m_capacity) {
            // Always at least a line on a fresh page, so a page too small for anything still
            // moves on.
            const int free = std::max(m_capacity - m_used, m_fresh ? 1 : 0);
            if (free > 0) {
                Placement part = rest;
                part.lineCount = free;
                place(part);
                rest.firstLine += free;
                rest.lineCount -= free;
            }
            newPage(true);
        }
        place(rest);
    }

    std::vector<Placement> takePlacements() { return std::move(m_placements); }
    std::vector<qint32> takePageStarts() { return std::move(m_pageStarts); }

private:
    const Client& clientOf() const { return m_clients[static_cast<std::size_t>(m_client)]; }

    // The lines a fresh page has for records: a group's page repeats its heading first.
    int room() const { return m_capacity - (m_client >= 0 ? clientOf().continuedLines : 0); }

    void newPage(bool repeatHeading)
    {
        m_pageStarts.push_back(static_cast<qint32>(m_placements.size()));
        m_used = 0;
        if (repeatHeading && m_client >= 0)
            place({m_headingItem, 0, clientOf().continuedLines, true});
        m_fresh = true;
    }

    void place(const Placement& placement)
    {
        m_placements.push_back(placement);
        m_used += placement.lineCount;
        m_fresh = false;
    }

    int m_capacity;
    const std::vector<Client>& m_clients;
    int m_used = 0;
    bool m_fresh = true; // nothing on the page yet but a repeated heading
    std::vector<Placement> m_placements;
    std::vector<qint32> m_pageStarts;
    qint32 m_client = -1;
    qint32 m_headingItem = 0;
    bool m_headingPending = false;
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

OfficeKind officeKindOf(const std::optional<OfficeRecord>& office)
{
    if (!office)
        return OfficeKind::Unknown;
    return office->OfficeKind ? OfficeKind::Corporation : OfficeKind::Individual;
}

std::array<QString, ColumnCount> cellTexts(const LedgerRecord& record, Era::Style style,
                                           OfficeKind kind)
{
    const QStringList list = ListTexts::rowTexts(record);
    std::array<QString, ColumnCount> texts;
    for (std::size_t i = 0; i < texts.size(); ++i)
        texts[i] = TextWidth::withoutPad(list[ListColumn[i]]);

    texts[KindCell] = optionPair(record.IsCorporation, record.IsIndividual, u"法人"_s, u"個人"_s);
    texts[AppendCell] = optionPair(record.AppendLetter, record.NonAppendLetter, u"有"_s, u"無"_s);
    texts[ChargeCell] = optionPair(record.Charge[0], record.Charge[1], chargeText(kind), u"所属"_s);
    texts[WorkPeriodCell] = workPeriodText(record, style);
    texts[DoneDateCell] = Era::date(record.DoneYear, record.DoneMonth, record.DoneDay, style);
    texts[ProxyDateCell] = record.ProxyYear == 0 ? QString()
                                                 : Era::date(record.ProxyYear, record.ProxyMonth,
                                                             record.ProxyDay, style);
    return texts;
}

QString retirementText(const QString& stored, Era::Style style)
{
    bool marked = false;
    return retirement(stored, style, marked);
}

int Row::totalLines() const
{
    return kind == Kind::Heading ? std::max(1, static_cast<int>(heading.size())) : rowLines(cells);
}

bool Row::marked() const
{
    return std::any_of(markedLines.begin(), markedLines.end(), [this](int line) {
        return line >= firstLine && line < firstLine + lineCount;
    });
}

QString Document::pageNumber(int index, qsizetype count)
{
    return u"%1 / %2"_s.arg(index + 1).arg(count);
}

bool Document::needsFootnote(const Page& page) const
{
    return header.marked ||
           std::any_of(page.rows.begin(), page.rows.end(), [](const Row& r) { return r.marked(); });
}

Header header(const std::optional<OfficeRecord>& office, const Options& options, int width,
              bool deletedPrinted)
{
    const Era::Style style = options.era;
    Header h;
    h.title = Title;
    h.lines << periodLine(office, style, h.marked);

    const QString creator = u"作成者"_s + Gap;
    const QString addressLabel = creator + u"事務所所在地"_s + Gap;
    const QString nameCaption = u"税理士名又は税理士法人名"_s;
    const QString memberCaption = u"社員税理士名"_s;
    const QString staffCaption = u"所属税理士名"_s;
    if (!office) {
        h.lines << HeaderLine{Segment{addressLabel, 0}, Segment{{}, 60}};
        h.lines << HeaderLine{Segment{Indent + nameCaption + Gap, 0}, Segment{{}, 48}};
        for (const QString& caption : {memberCaption, staffCaption}) {
            const QString label = Indent + caption + Gap;
            h.lines << HeaderLine{Segment{label, 0}, Segment{{}, width - TextWidth::of(label)}};
        }
    } else {
        h.lines << textLine(addressLabel + office->OfficeAddress.trimmed());
        if (office->OfficeKind) {
            // A corporation: slots 1-4 its representative members, 5-8 its members, 9-12 the
            // accountants who work for it.
            h.lines << textLine(Indent + nameCaption + Gap + office->OfficeName.trimmed());
            h.lines << captionLines(memberCaption,
                                    {{u"代表社員"_s, namesOf(*office, 0, style, h.marked)},
                                     {u"社員"_s, namesOf(*office, 4, style, h.marked)}},
                                    width);
            h.lines << captionLines(staffCaption, {{{}, namesOf(*office, 8, style, h.marked)}},
                                    width);
        } else {
            // An individual practice: slots 1-4 the practising accountant, 5-8 the accountants
            // who work for him; the office window hides 9-12.
            h.lines << textLine(Indent + u"事務所名"_s + Gap + office->OfficeName.trimmed());
            h.lines << captionLines(nameCaption, {{{}, namesOf(*office, 0, style, h.marked)}},
                                    width);
            h.lines << captionLines(staffCaption, {{{}, namesOf(*office, 4, style, h.marked)}},
                                    width);
        }
    }

    h.lines << textLine((options.ownCommission ? u"■"_s : u"□"_s) + u" "_s + OwnCommission);
    QStringList notes;
    if (deletedPrinted)
        notes << DeletedNote;
    if (style == Era::Style::KeepHeisei)
        notes << HeiseiNote;
    if (!notes.isEmpty())
        h.lines << textLine(notes.join(GroupGap));
    return h;
}

Records Records::of(QList<LedgerRecord> records)
{
    const auto count = static_cast<qint32>(records.size());
    return Records{count, [list = std::move(records)](qint32 number) {
                       return list.at(number - 1);
                   }};
}

Records Records::ofFile(QByteArray bytes)
{
    const qint32 count = LedgerFile::countFromLength(bytes.size());
    return Records{count, [file = std::move(bytes)](qint32 number) {
                       const qsizetype offset = qsizetype(number - 1) * LedgerRecord::Size;
                       return LedgerRecord::fromBytes(QByteArrayView(file).sliced(
                           offset, std::min<qsizetype>(LedgerRecord::Size, file.size() - offset)));
                   }};
}

struct Book::Impl final {
    Records records;
    OfficeKind kind = OfficeKind::Unknown;
    Document frame;
    std::vector<Client> clients;
    std::vector<Item> items;
    std::vector<Placement> placements;
    std::vector<qint32> pageStarts; // the first placement of each page
};

Book::Book(Records records, const std::optional<OfficeRecord>& office, const Options& options,
           const Geometry& geometry, OfficeKind kindWithoutOffice)
{
    auto impl = std::make_shared<Impl>();
    impl->records = std::move(records);
    impl->kind = office ? officeKindOf(office) : kindWithoutOffice;
    Document& doc = impl->frame;
    doc.geometry = geometry;
    doc.options = options;

    // Once through the records: which are printed, how many lines each takes and, by client,
    // whose it is.
    struct Printed final {
        qint32 number;
        int lines;
        qint32 client;
    };
    std::vector<Printed> printed;
    printed.reserve(static_cast<std::size_t>(std::max(impl->records.count, 0)));
    bool deletedPrinted = false;
    QHash<QString, qint32> clientOf;
    std::vector<std::pair<QString, QString>> keys; // each client's normalized name and address
    const bool byClient = options.order == Order::ByClient;
    for (qint32 number = 1; number <= impl->records.count; ++number) {
        const LedgerRecord record = impl->records.read(number);
        if (record.Deleted != 0 && !options.withDeleted)
            continue;
        deletedPrinted = deletedPrinted || record.Deleted != 0;
        qint32 client = -1;
        if (byClient) {
            const QString name = printedText(record.EntrustName);
            const QString address = printedText(record.EntrustAddr);
            std::pair<QString, QString> key{ClientKey::normalized(name),
                                            ClientKey::normalized(address)};
            const QString joined = key.first + QChar(0) + key.second;
            const auto found = clientOf.constFind(joined);
            if (found != clientOf.constEnd()) {
                client = found.value();
            } else {
                client = static_cast<qint32>(impl->clients.size());
                clientOf.insert(joined, client);
                Client c;
                c.name = name;
                c.address = address;
                c.headingLines = headingRow(name, address, false).lineCount;
                c.continuedLines = headingRow(name, address, true).lineCount;
                impl->clients.push_back(std::move(c));
                keys.push_back(std::move(key));
            }
        }
        printed.push_back(
            {number, recordRow(record, number, options.era, impl->kind).lineCount, client});
    }
    doc.recordCount = static_cast<qint32>(printed.size());

    doc.header = header(office, options, Geometry::tableWidth(), deletedPrinted);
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

    Paginator paginator(doc.bodyLines, impl->clients);
    const auto addRecord = [&impl, &paginator](const Printed& p) {
        paginator.add(static_cast<qint32>(impl->items.size()), p.lines);
        impl->items.push_back({p.number, p.client});
    };
    if (!byClient) {
        for (const Printed& p : printed)
            addRecord(p);
    } else {
        // Clients by the Japanese collation of their names, then of their addresses; each
        // client's records in the order they were registered.
        const ClientKey::Collator collator;
        std::vector<std::pair<QByteArray, QByteArray>> sortKeys;
        sortKeys.reserve(keys.size());
        for (const auto& [name, address] : keys)
            sortKeys.emplace_back(collator.sortKey(name), collator.sortKey(address));
        std::vector<qint32> order(impl->clients.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&sortKeys](qint32 a, qint32 b) {
            return sortKeys[static_cast<std::size_t>(a)] < sortKeys[static_cast<std::size_t>(b)];
        });
        std::vector<std::vector<const Printed*>> groups(impl->clients.size());
        for (const Printed& p : printed)
            groups[static_cast<std::size_t>(p.client)].push_back(&p);
        for (const qint32 client : order) {
            paginator.startGroup(static_cast<qint32>(impl->items.size()), client);
            impl->items.push_back({0, client});
            for (const Printed* p : groups[static_cast<std::size_t>(client)])
                addRecord(*p);
        }
    }
    impl->placements = paginator.takePlacements();
    impl->pageStarts = paginator.takePageStarts();
    m_impl = std::move(impl);
}

const Document& Book::frame() const
{
    return m_impl->frame;
}

int Book::pageCount() const
{
    return static_cast<int>(m_impl->pageStarts.size());
}

Page Book::page(int index) const
{
    Page page;
    if (index < 0 || index >= pageCount())
        return page;
    const Impl& d = *m_impl;
    const auto begin = static_cast<std::size_t>(d.pageStarts[static_cast<std::size_t>(index)]);
    const std::size_t end =
        static_cast<std::size_t>(index) + 1 < d.pageStarts.size()
            ? static_cast<std::size_t>(d.pageStarts[static_cast<std::size_t>(index) + 1])
            : d.placements.size();
    for (std::size_t p = begin; p < end; ++p) {
        const Placement& placement = d.placements[p];
        const Item& item = d.items[static_cast<std::size_t>(placement.item)];
        Row row;
        if (item.record > 0) {
            row = recordRow(d.records.read(item.record), item.record, d.frame.options.era, d.kind);
        } else {
            const Client& client = d.clients[static_cast<std::size_t>(item.client)];
            row = headingRow(client.name, client.address, placement.continued);
        }
        row.firstLine = placement.firstLine;
        row.lineCount = placement.lineCount;
        page.rows.append(std::move(row));
    }
    return page;
}

Document Book::document() const
{
    Document doc = m_impl->frame;
    for (int i = 0; i < pageCount(); ++i)
        doc.pages.append(page(i));
    return doc;
}

Document layOut(const QList<LedgerRecord>& records, const std::optional<OfficeRecord>& office,
                const Options& options, const Geometry& geometry, OfficeKind kindWithoutOffice)
{
    return Book(Records::of(records), office, options, geometry, kindWithoutOffice).document();
}

} // namespace LedgerPrint
