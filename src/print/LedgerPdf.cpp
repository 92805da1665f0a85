#include "print/LedgerPdf.h"

#include "core/print/PdfToUnicode.h"
#include "core/store/WholeFile.h"
#include "print/LedgerPainter.h"
#include "print/PrintFonts.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>

using namespace Qt::Literals::StringLiterals;

namespace LedgerPdf {

Result<QByteArray> render(const LedgerPrint::Book& book)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    LedgerPainter painter(book.frame().geometry);
    {
        QPdfWriter writer(&buffer);
        writer.setTitle(LedgerPrint::Title);
        writer.setCreator(u"Miltona"_s);
        LedgerPainter::setUpPage(writer);
        QPainter device;
        if (!device.begin(&writer))
            return Result<QByteArray>::failure(u"PDFを作成できませんでした。"_s);
        const bool painted = painter.paintAll(device, writer, book);
        device.end();
        if (!painted)
            return Result<QByteArray>::failure(u"PDFのページを作成できませんでした。"_s);
    }

    QHash<QByteArray, PdfToUnicode::TextOf> fonts;
    for (const auto role : {PageDrawing::Text::Font::Body, PageDrawing::Text::Font::Title}) {
        const QFont& font = painter.font(role);
        fonts.insert(PrintFonts::postscriptName(font),
                     PrintFonts::drawnText(font, painter.drawn(role)));
    }
    return Result<QByteArray>::success(PdfToUnicode::mend(buffer.data(), fonts));
}

Status write(const QString& path, const LedgerPrint::Book& book)
{
    const Result<QByteArray> pdf = render(book);
    if (!pdf.ok())
        return pdf.status();
    return WholeFile::replace(path, pdf.value());
}

} // namespace LedgerPdf
