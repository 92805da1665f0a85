#pragma once

#include "core/print/LedgerPrintLayout.h"
#include "core/print/PageDrawing.h"

#include <QFont>
#include <QSet>

#include <functional>

class QPagedPaintDevice;
class QPainter;

// Draws the pages of a laid-out ledger on a printer or a PDF writer whose page is set with
// setUpPage: the paper's corner is the origin, and the geometry's points become device units.
// It remembers every character it drew, font by font, so a PDF's text can be put right.
class LedgerPainter final {
public:
    explicit LedgerPainter(const LedgerPrint::Geometry& geometry);

    // A4 landscape without margins: the document's own margins are on the page.
    static void setUpPage(QPagedPaintDevice& device);

    // The page of index (0-based) of count pages of the book whose frame is given.
    void paintPage(QPainter& painter, const LedgerPrint::Document& frame,
                   const LedgerPrint::Page& page, int index, int count);
    void paintPage(QPainter& painter, const LedgerPrint::Book& book, int index);

    // The pages from first to last (0-based), a new page between them, on the painter's
    // device; each page is laid out only when it is drawn, so a long book never stands whole
    // in memory. progress is told each page drawn and can stop the drawing by returning false;
    // false comes back then.
    bool paintPages(QPainter& painter, QPagedPaintDevice& device, const LedgerPrint::Book& book,
                    int first, int last, const std::function<bool(int)>& progress = {});
    bool paintAll(QPainter& painter, QPagedPaintDevice& device, const LedgerPrint::Book& book,
                  const std::function<bool(int)>& progress = {});

    const QFont& font(PageDrawing::Text::Font role) const;
    const QSet<char32_t>& drawn(PageDrawing::Text::Font role) const;

private:
    QFont m_body;
    QFont m_title;
    QSet<char32_t> m_drawnBody;
    QSet<char32_t> m_drawnTitle;
};
