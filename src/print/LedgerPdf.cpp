#include "print/LedgerPdf.h"

#include "core/print/PdfToUnicode.h"
#include "core/store/WholeFile.h"
#include "print/LedgerPainter.h"
#include "print/PrintFonts.h"

#include <QBuffer>
#include <QIODevice>
#include <QPainter>
#include <QPdfWriter>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

// Where the PDF goes while it is drawn: the pages straight on (to the file) a block at a time,
// the end of the PDF (written when the drawing ends: the fonts, their text maps and the table of
// objects) kept, so the text maps can be mended before it is written too. So the PDF is never
// held whole.
class PdfStream final : public QIODevice {
public:
    explicit PdfStream(std::function<Status(QByteArrayView)> pass) : m_pass(std::move(pass))
    {
        open(QIODevice::WriteOnly);
    }

    bool isSequential() const override { return true; }

    // From now on what is written is kept: the PDF's end.
    void keepTheRest()
    {
        passBlock();
        m_keeping = true;
        m_tailOffset = m_written;
    }

    const QByteArray& tail() const { return m_tail; }
    qint64 tailOffset() const { return m_tailOffset; }
    const Status& status() const { return m_status; }

protected:
    qint64 readData(char*, qint64) override { return -1; }

    qint64 writeData(const char* data, qint64 length) override
    {
        if (!m_status.ok())
            return -1;
        if (m_keeping) {
            m_tail.append(data, length);
        } else {
            m_block.append(data, length);
            if (m_block.size() >= BlockSize && !passBlock())
                return -1;
        }
        m_written += length;
        return length;
    }

private:
    // Qt writes a PDF in many small pieces; the file gets them a block at a time.
    static constexpr qsizetype BlockSize = 1024 * 1024;

    bool passBlock()
    {
        if (m_block.isEmpty() || !m_status.ok())
            return m_status.ok();
        m_status = m_pass(m_block);
        m_block.clear();
        return m_status.ok();
    }

    QByteArray m_block;
    std::function<Status(QByteArrayView)> m_pass;
    bool m_keeping = false;
    qint64 m_written = 0;
    qint64 m_tailOffset = 0;
    QByteArray m_tail;
    Status m_status = Status::success();
};

// Draws the book into the stream page by page and gives the PDF's end with its text mended.
Result<QByteArray> draw(const LedgerPrint::Book& book, PdfStream& stream)
{
    LedgerPainter painter(book.frame().geometry);
    bool painted = false;
    {
        QPdfWriter writer(&stream);
        writer.setTitle(LedgerPrint::Title);
        writer.setCreator(u"Miltona"_s);
        LedgerPainter::setUpPage(writer);
        QPainter device;
        if (!device.begin(&writer))
            return Result<QByteArray>::failure(u"PDFを作成できませんでした。"_s);
        painted = painter.paintAll(device, writer, book);
        stream.keepTheRest();
        device.end();
    }
    if (!stream.status().ok())
        return Result<QByteArray>::failure(stream.status().reason());
    if (!painted)
        return Result<QByteArray>::failure(u"PDFのページを作成できませんでした。"_s);

    QHash<QByteArray, PdfToUnicode::TextOf> fonts;
    for (const auto role : {PageDrawing::Text::Font::Body, PageDrawing::Text::Font::Title}) {
        const QFont& font = painter.font(role);
        fonts.insert(PrintFonts::postscriptName(font),
                     PrintFonts::drawnText(font, painter.drawn(role)));
    }
    return Result<QByteArray>::success(
        PdfToUnicode::mend(stream.tail(), fonts, stream.tailOffset()));
}

} // namespace

namespace LedgerPdf {

Result<QByteArray> render(const LedgerPrint::Book& book)
{
    QByteArray pages;
    PdfStream stream([&pages](QByteArrayView bytes) {
        pages.append(bytes);
        return Status::success();
    });
    const Result<QByteArray> end = draw(book, stream);
    if (!end.ok())
        return end;
    return Result<QByteArray>::success(pages + end.value());
}

Status write(const QString& path, const LedgerPrint::Book& book)
{
    WholeFile::Writer file(path);
    if (Status opened = file.open(); !opened.ok())
        return opened;
    PdfStream stream([&file](QByteArrayView bytes) { return file.write(bytes); });
    const Result<QByteArray> end = draw(book, stream);
    if (!end.ok())
        return end.status();
    if (Status written = file.write(end.value()); !written.ok())
        return written;
    return file.commit();
}

} // namespace LedgerPdf
