/*
 * Builds the shapes for one printed ledger page. A pen object keeps a running vertical position
 * and the column edges, and each of its calls appends boxes, lines and texts to a shared Drawing,
 * then moves that position down. draw calls the pen in a fixed order (title, header lines,
 * half-line gap, table heading, each row, foot), so every part sits below the one before it. Only
 * the foot is placed from the page bottom instead. The second draw picks the page by index and
 * falls back to an empty page when the index is out of range.
 */
#include "core/print/PageDrawing.h"

#include "core/print/TextWidth.h"

#include <array>
#include <optional>

namespace PageDrawing {

namespace {

using LedgerPrint::Align;
using LedgerPrint::ColumnCount;
using LedgerPrint::Row;

// Places the parts of one page from the top down.
class PagePen final {
public:
    PagePen(const LedgerPrint::Document& frame, Drawing& drawing)
        : m_g(frame.geometry), m_d(drawing), m_left(m_g.left()), m_right(m_g.right()),
          m_y(m_g.margin)
    {
        // Each column takes its width plus one cell of padding. For example, widths 3 and 5 with a
        // cell of 6 give edges left, left+24 and left+60. The extra entry at ColumnCount is the
        // table's right edge, which every shade and horizontal rule runs to.
        double x = m_left;
        for (std::size_t i = 0; i < ColumnCount; ++i) {
            m_columnLeft[i] = x;
            x += (LedgerPrint::columns()[i].width + 1) * m_g.cell();
        }
        m_columnLeft[ColumnCount] = x;
    }

    void title(const QString& text)
    {
        m_d.texts << Text{QRectF(m_left, m_y, m_right - m_left, m_g.titleHeight()), text,
                          Align::Center, Text::Font::Title};
        m_y += m_g.titleHeight();
    }

    void headerLine(const LedgerPrint::HeaderLine& line)
    {
        double x = m_left;
        for (const LedgerPrint::Segment& segment : line) {
            // A blank segment is an underline one point above the line's bottom, blank cells long,
            // drawn instead of text.
            if (segment.blank > 0) {
                const double width = segment.blank * m_g.cell();
                const double y = m_y + m_g.lineHeight() - 1;
                m_d.rules << QLineF(x, y, x + width, y);
                x += width;
                continue;
            }
            // Text advances by its width in cells times the cell size, so the next segment starts
            // right after it.
            const double width = TextWidth::of(segment.text) * m_g.cell();
            m_d.texts << Text{QRectF(x, m_y, width, m_g.lineHeight()), segment.text, Align::Left};
            x += width;
        }
        m_y += m_g.lineHeight();
    }

    void skip(double lines) { m_y += lines * m_g.lineHeight(); }

    void tableHeader(const std::array<QStringList, ColumnCount>& headers, int lines)
    {
        const double height = lines * m_g.lineHeight();
        // The shade and top rule end at the table's right edge rather than m_right. The header
        // cells below are centred whatever the column's own alignment, and are never struck.
        m_d.shades << QRectF(m_left, m_y, m_columnLeft[ColumnCount] - m_left, height);
        m_d.rules << QLineF(m_left, m_y, m_columnLeft[ColumnCount], m_y);
        cells(headers, 0, lines, Align::Center, false);
    }

    void row(const Row& row)
    {
        // A heading spans the whole table. Each line's text is inset half a cell on both sides,
        // and only the two outer verticals are drawn.
        if (row.kind == Row::Kind::Heading) {
            const double height = row.lineCount * m_g.lineHeight();
            m_d.shades << QRectF(m_left, m_y, m_columnLeft[ColumnCount] - m_left, height);
            for (int line = 0; line < row.lineCount; ++line) {
                // QStringList::value gives an empty string for a line past the heading's list, so
                // short headings leave later lines blank.
                m_d.texts << Text{QRectF(m_left + m_g.cell() / 2, m_y + line * m_g.lineHeight(),
                                         m_columnLeft[ColumnCount] - m_left - m_g.cell(),
                                         m_g.lineHeight()),
                                  row.heading.value(row.firstLine + line), Align::Left};
            }
            verticals({m_left, m_columnLeft[ColumnCount]}, height);
            m_y += height;
            bottomRule();
            return;
        }
        // The deleted shade covers the full width and height of this page's part of the row, in a
        // list of its own.
        if (row.deleted) {
            m_d.deletedShades << QRectF(m_left, m_y, m_columnLeft[ColumnCount] - m_left,
                                        row.lineCount * m_g.lineHeight());
        }
        // nullopt lets each column use its own alignment.
        cells(row.cells, row.firstLine, row.lineCount, std::nullopt, row.deleted);
    }

    // The page number in the middle of the last line; the footnote, when the page has a date
    // that is no date, at its left.
    void foot(const QString& pageNumber, bool footnote)
    {
        // The foot is placed from the bottom margin and does not depend on how far m_y has come.
        const double y = m_g.pageHeight - m_g.margin - m_g.lineHeight();
        m_d.texts << Text{QRectF(m_left, y, m_right - m_left, m_g.lineHeight()), pageNumber,
                          Align::Center};
        if (footnote) {
            m_d.texts << Text{QRectF(m_left, y, TextWidth::of(LedgerPrint::Footnote) * m_g.cell(),
                                     m_g.lineHeight()),
                              LedgerPrint::Footnote, Align::Left};
        }
    }

private:
    // One row of cells: the lines first .. first + count - 1 of each cell, then the cell
    // borders of the row and the rule below it. A deleted record's texts are struck through,
    // all but the line that says it is deleted.
    void cells(const std::array<QStringList, ColumnCount>& cells, int first, int count,
               std::optional<Align> align, bool deleted)
    {
        for (std::size_t c = 0; c < ColumnCount; ++c) {
            const LedgerPrint::Column& column = LedgerPrint::columns()[c];
            // The text box starts half a cell inside the column edge and is the column's width, so
            // the padding cell is split half on each side.
            const double x = m_columnLeft[c] + m_g.cell() / 2;
            const Align a = align.value_or(column.align);
            for (int line = 0; line < count; ++line) {
                // Lines past a cell's list come back empty and are skipped, so a row's cells may
                // have different line counts.
                const QString text = cells[c].value(first + line);
                if (text.isEmpty())
                    continue;
                const QRectF box(x, m_y + line * m_g.lineHeight(), column.width * m_g.cell(),
                                 m_g.lineHeight());
                m_d.texts << Text{box, text, a};
                // The mark is the last entry of the first column's list, and it is only reached
                // when that entry falls within this page's slice of lines.
                const bool mark = c == 0 && first + line == cells[c].size() - 1;
                if (deleted && !mark)
                    strike(box, TextWidth::of(text) * m_g.cell(), a);
            }
        }
        const double height = count * m_g.lineHeight();
        verticals(QList<double>(m_columnLeft.begin(), m_columnLeft.end()), height);
        m_y += height;
        bottomRule();
    }

    // A line through the middle of a text of width in its box.
    void strike(const QRectF& box, double width, Align align)
    {
        // The strike starts where the aligned text starts. For example, a centred 40-point text in
        // a box from 10 to 110 is struck from 40 to 80.
        double from = box.left();
        if (align == Align::Right)
            from = box.right() - width;
        else if (align == Align::Center)
            from = box.center().x() - width / 2;
        const double y = box.center().y();
        m_d.strikes << QLineF(from, y, from + width, y);
    }

    void verticals(const QList<double>& xs, double height)
    {
        for (const double x : xs)
            m_d.rules << QLineF(x, m_y, x, m_y + height);
    }

    void bottomRule() { m_d.rules << QLineF(m_left, m_y, m_columnLeft[ColumnCount], m_y); }

    const LedgerPrint::Geometry& m_g;
    Drawing& m_d;
    double m_left;
    double m_right;
    double m_y;
    std::array<double, ColumnCount + 1> m_columnLeft{};
};

} // namespace

Drawing draw(const LedgerPrint::Document& frame, const LedgerPrint::Page& page, int index,
             int count)
{
    Drawing drawing;
    PagePen pen(frame, drawing);
    pen.title(frame.header.title);
    for (const LedgerPrint::HeaderLine& line : frame.header.lines)
        pen.headerLine(line);
    // A half-line gap separates the header from the table.
    pen.skip(0.5);
    pen.tableHeader(frame.tableHeader, frame.tableHeaderLines);
    for (const Row& row : page.rows)
        pen.row(row);
    pen.foot(LedgerPrint::Document::pageNumber(index, count), frame.needsFootnote(page));
    return drawing;
}

Drawing draw(const LedgerPrint::Document& document, int index)
{
    const LedgerPrint::Page empty;
    const LedgerPrint::Page& page =
        index >= 0 && index < document.pages.size() ? document.pages[index] : empty;
    return draw(document, page, index, static_cast<int>(document.pages.size()));
}

} // namespace PageDrawing
