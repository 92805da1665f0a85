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

    void paintPage(QPainter& painter, const LedgerPrint::Document& document, int index);

    // Every page, a new page between them, on the painter's device. progress is told each
    // page drawn and can stop the drawing by returning false; false comes back then.
    bool paintAll(QPainter& painter, QPagedPaintDevice& device,
                  const LedgerPrint::Document& document,
                  const std::function<bool(int)>& progress = {});

    const QFont& font(PageDrawing::Text::Font role) const;
    const QSet<char32_t>& drawn(PageDrawing::Text::Font role) const;

private:
    QFont m_body;
    QFont m_title;
    QSet<char32_t> m_drawnBody;
    QSet<char32_t> m_drawnTitle;
};
