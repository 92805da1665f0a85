#pragma once

#include "core/print/LedgerPrintLayout.h"

#include <QLineF>
#include <QList>
#include <QRectF>
#include <QString>

// What one printed page shows, placed in points from the paper's top-left corner: texts, each on
// one line in its box; rules; and shaded boxes behind the table's heading and the group headings.
// The painter draws these and nothing else.
namespace PageDrawing {

struct Text final {
    enum class Font { Body, Title };
    QRectF box;
    QString text;
    LedgerPrint::Align align = LedgerPrint::Align::Left;
    Font font = Font::Body;
};

struct Drawing final {
    QList<QRectF> shades;
    QList<QLineF> rules;
    QList<Text> texts;
};

// The page of index (0-based) of the document.
Drawing draw(const LedgerPrint::Document& document, int index);

} // namespace PageDrawing
