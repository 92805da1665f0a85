/*
 * Turns each laid-out page into a PageDrawing and paints it in layers: shades, then deleted-row
 * shades, rules, strikes and texts last, so lines and text sit over the fills. Page geometry is in
 * points and is scaled by the device's dpi over 72. Every character painted is added to a per-font
 * set that grows across all pages painted by the same instance. paintPages walks a page range,
 * asking the device for a new page between pages.
 */
#include "print/LedgerPainter.h"

#include "print/PrintFonts.h"

#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <optional>

namespace {

const QColor Shade(232, 232, 232);
const QColor DeletedShade(208, 208, 208);
constexpr double RuleWidth = 0.5;   // points
constexpr double StrikeWidth = 0.6; // points

// Right and Center map to their Qt flags; any other alignment draws left.
int flagsOf(LedgerPrint::Align align)
{
    const int horizontal = align == LedgerPrint::Align::Right    ? Qt::AlignRight
                           : align == LedgerPrint::Align::Center ? Qt::AlignHCenter
                                                                 : Qt::AlignLeft;
    // The layout has measured and wrapped every line: nothing is cut, nothing wraps again.
    return horizontal | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip;
}

} // namespace

LedgerPainter::LedgerPainter(const LedgerPrint::Geometry& geometry)
    : m_body(PrintFonts::body(geometry.fontSize())), m_title(PrintFonts::title(geometry.titleSize))
{}

// Zero margins in millimetres, so the page origin is the paper's corner.
void LedgerPainter::setUpPage(QPagedPaintDevice& device)
{
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
}

void LedgerPainter::paintPage(QPainter& painter, const LedgerPrint::Document& frame,
                              const LedgerPrint::Page& page, int index, int count)
{
    const PageDrawing::Drawing drawing = PageDrawing::draw(frame, page, index, count);
    // Points to device units: at 300 dpi k is about 4.17, so a 0.5-point rule is drawn about 2.08
    // units wide.
    const double k = painter.device()->logicalDpiX() / 72.0;
    const auto scaled = [k](const QRectF& r) {
        return QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k);
    };

    // save and restore return the caller's pen, brush and font unchanged.
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Shade);
    for (const QRectF& shade : drawing.shades)
        painter.drawRect(scaled(shade));
    painter.setBrush(DeletedShade);
    for (const QRectF& shade : drawing.deletedShades)
        painter.drawRect(scaled(shade));

    painter.setPen(QPen(Qt::black, RuleWidth * k));
    painter.setBrush(Qt::NoBrush);
    for (const QLineF& rule : drawing.rules)
        painter.drawLine(QLineF(rule.p1() * k, rule.p2() * k));
    painter.setPen(QPen(Qt::black, StrikeWidth * k));
    for (const QLineF& strike : drawing.strikes)
        painter.drawLine(QLineF(strike.p1() * k, strike.p2() * k));

    std::optional<PageDrawing::Text::Font> current;
    for (const PageDrawing::Text& text : drawing.texts) {
        // The font is switched only when the role changes between consecutive texts.
        if (current != text.font) {
            painter.setFont(font(text.font));
            current = text.font;
        }
        painter.drawText(scaled(text.box), flagsOf(text.align), text.text);
        // Title text is recorded apart from body text because the two fonts are named and mapped
        // separately.
        QSet<char32_t>& drawn =
            text.font == PageDrawing::Text::Font::Title ? m_drawnTitle : m_drawnBody;
        for (const char32_t c : text.text.toUcs4())
            drawn.insert(c);
    }
    painter.restore();
}

void LedgerPainter::paintPage(QPainter& painter, const LedgerPrint::Book& book, int index)
{
    paintPage(painter, book.frame(), book.page(index), index, book.pageCount());
}

bool LedgerPainter::paintPages(QPainter& painter, QPagedPaintDevice& device,
                               const LedgerPrint::Book& book, int first, int last,
                               const std::function<bool(int)>& progress)
{
    // A negative first starts at page 0 and last is cut to the final page; an empty range,
    // including an empty book, draws nothing and returns true.
    const int from = std::max(first, 0);
    for (int index = from; index <= std::min(last, book.pageCount() - 1); ++index) {
        // A new page is requested only between pages, so the first page uses the one the device
        // already has.
        if (index > from && !device.newPage())
            return false;
        paintPage(painter, book, index);
        if (progress && !progress(index))
            return false;
    }
    return true;
}

bool LedgerPainter::paintAll(QPainter& painter, QPagedPaintDevice& device,
                             const LedgerPrint::Book& book,
                             const std::function<bool(int)>& progress)
{
    return paintPages(painter, device, book, 0, book.pageCount() - 1, progress);
}

const QFont& LedgerPainter::font(PageDrawing::Text::Font role) const
{
    return role == PageDrawing::Text::Font::Title ? m_title : m_body;
}

const QSet<char32_t>& LedgerPainter::drawn(PageDrawing::Text::Font role) const
{
    return role == PageDrawing::Text::Font::Title ? m_drawnTitle : m_drawnBody;
}
