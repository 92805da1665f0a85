#pragma once

#include "core/print/LedgerPrintLayout.h"

#include <QLineF>
#include <QList>
#include <QRectF>
#include <QString>

// What one printed page shows, placed in points from the paper's top-left corner: texts, each on
// one line in its box; rules; shaded boxes behind the table's heading and the client headings;
// and the deleted records, shaded and struck through. The painter draws these and nothing else.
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
    QList<QRectF> deletedShades; // behind every cell of a deleted record
    QList<QLineF> rules;
    QList<QLineF> strikes; // through each line of a deleted record's texts
    QList<Text> texts;
};

// The page of index (0-based) of count pages, of the book whose frame is given.
Drawing draw(const LedgerPrint::Document& frame, const LedgerPrint::Page& page, int index,
             int count);

// The page of index (0-based) of a document laid out whole.
Drawing draw(const LedgerPrint::Document& document, int index);

} // namespace PageDrawing
