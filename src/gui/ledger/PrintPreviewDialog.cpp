/*
 * The dialog pairs a Pages scroll area with a tool bar whose actions move between pages, change
 * the fit or zoom, print, save a PDF or close. Pages lays out a book's pages on demand and draws
 * them with LedgerPainter at the current zoom. Whenever scrolling or zooming changes the page in
 * view, Pages calls back into updatePageBox, and the spin box moves the view only when the user
 * picks a page. Printing goes through Qt's print dialog to printPages, which draws the chosen
 * range on the dialog's own high-resolution printer and hands any failure to the reportFailure
 * callback.
 */
#include "gui/ledger/PrintPreviewDialog.h"

#include "gui/platform/FormBuilder.h"
#include "print/LedgerPainter.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QGuiApplication>
#include <QMap>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int Gap = 12; // pixels around and between the pages
// The most pages laidOut keeps laid out at once; a further page evicts one of the cached ones.
constexpr int CachedPages = 8;
const QColor DeskColor(128, 128, 128);
const QColor PageShadow(64, 64, 64);

// The wait cursor while pages are printed.
class WaitCursor final {
public:
    // Each set is paired with the destructor's restore, so every return from printPages restores
    // the cursor. The copy ban keeps it to exactly one restore per set.
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

// The pages one below the other. Only the pages in view are laid out and drawn; the last few
// laid out are kept for scrolling back.
class PrintPreviewDialog::Pages final : public QAbstractScrollArea {
public:
    // Width and Page compute the zoom from the viewport again on every resize; None keeps whatever
    // zoom zoomBy last set.
    enum class Fit { Width, Page, None };

    Pages(const LedgerPrint::Book& book, PrintPreviewDialog* owner)
        : QAbstractScrollArea(owner), m_owner(owner), m_book(book), m_painter(book.frame().geometry)
    {
        FormBuilder::setName(this, u"PreviewPages"_s);
        setFocusPolicy(Qt::StrongFocus);
        // paintEvent fills every exposed rectangle with DeskColor itself, so the viewport's own
        // background fill would only be painted over.
        viewport()->setAutoFillBackground(false);
    }

    // Worked example: with a view 600 pixels high, at is the scroll value plus 200; if step is
    // 500, scroll 0 gives 200/500, so page 1, and scroll 400 gives 600/500, so page 2.
    int currentPage() const
    {
        // The page that holds the upper third of the view.
        const double at = verticalScrollBar()->value() + viewport()->height() / 3.0;
        return std::clamp(static_cast<int>(at / step()) + 1, 1, m_book.pageCount());
    }

    void setCurrentPage(int page)
    {
        // Page numbers outside 1 to pageCount go to the first or last page. The value index × step
        // puts that page's top Gap pixels below the view's top, since paintEvent draws page index
        // at Gap + index × step − scrolled.
        const int index = std::clamp(page, 1, m_book.pageCount()) - 1;
        verticalScrollBar()->setValue(static_cast<int>(std::lround(index * step())));
    }

    void setFit(Fit fit)
    {
        m_fit = fit;
        rescale();
    }

    void zoomBy(double factor)
    {
        // Leaving the fit means a later resize keeps this zoom. The clamp holds it between 0.2 and
        // 8, and 1.25 and 0.8 undo each other, so 拡大 then 縮小 returns to the same zoom.
        m_fit = Fit::None;
        setZoom(std::clamp(m_zoom * factor, 0.2, 8.0));
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(viewport());
        painter.fillRect(event->rect(), DeskColor);
        const LedgerPrint::Geometry& g = m_book.frame().geometry;
        const double width = g.pageWidth * m_zoom;
        const double height = g.pageHeight * m_zoom;
        // A page narrower than the view is centred; a wider one starts Gap from the left edge and
        // slides with the horizontal bar.
        const double left = std::max<double>(Gap, (viewport()->width() - width) / 2) -
                            horizontalScrollBar()->value();
        const int scrolled = verticalScrollBar()->value();
        // This is the first page whose lower part can still be in view. Example: step 500 and
        // scroll 1260 give 1248 / 500, so index 2. The loop stops at the first page whose top lies
        // below the viewport.
        const int first = std::max(0, static_cast<int>((scrolled - Gap) / step()));
        for (int index = first; index < m_book.pageCount(); ++index) {
            const double top = Gap + index * step() - scrolled;
            if (top > viewport()->height())
                break;
            const QRectF page(left, top, width, height);
            // Pages outside the repaint rectangle are skipped, so they are neither laid out nor
            // added to the cache.
            if (!page.intersects(QRectF(event->rect())))
                continue;
            // The shadow is offset 3 pixels right and down, and the white page drawn next covers
            // all but its edge.
            painter.fillRect(page.translated(3, 3), PageShadow);
            painter.fillRect(page, Qt::white);
            painter.save();
            painter.setClipRect(page);
            painter.translate(page.topLeft());
            // The painter places points at the device's resolution; the view's zoom on top.
            const double k = viewport()->logicalDpiX() / 72.0;
            // At 96 dpi k is 4/3, so a zoom of 1 scales by 0.75.
            painter.scale(m_zoom / k, m_zoom / k);
            // The reference from laidOut is used here before the next laidOut call can evict that
            // page.
            m_painter.paintPage(painter, m_book.frame(), laidOut(index), index, m_book.pageCount());
            painter.restore();
            // This is emitted for every page drawn on every repaint, so the same page can be
            // reported many times.
            emit m_owner->pagePainted(index + 1);
        }
    }

    void resizeEvent(QResizeEvent* event) override
    {
        // The base class runs first so the viewport already has its new size when rescale reads
        // it.
        QAbstractScrollArea::resizeEvent(event);
        rescale();
    }

    // The offsets are ignored: paintEvent places every page from the scroll bar values, so the
    // whole viewport is redrawn.
    void scrollContentsBy(int, int) override
    {
        viewport()->update();
        m_owner->updatePageBox();
    }

private:
    // The distance from one page's top to the next: the page's height at this zoom plus one Gap.
    double step() const { return m_book.frame().geometry.pageHeight * m_zoom + Gap; }

    const LedgerPrint::Page& laidOut(int index)
    {
        auto found = m_cache.find(index);
        if (found == m_cache.end()) {
            // The page farthest from this one goes first.
            if (m_cache.size() >= CachedPages)
                m_cache.remove(std::abs(m_cache.firstKey() - index) >
                                       std::abs(m_cache.lastKey() - index)
                                   ? m_cache.firstKey()
                                   : m_cache.lastKey());
            found = m_cache.insert(index, m_book.page(index));
        }
        return found.value();
    }

    void rescale()
    {
        const LedgerPrint::Geometry& g = m_book.frame().geometry;
        // This zoom fits the page width into the viewport with Gap on each side; 0.1 is the floor
        // for a view too small to hold it.
        const double widthZoom = (viewport()->width() - 2.0 * Gap) / g.pageWidth;
        const double pageZoom = (viewport()->height() - 2.0 * Gap) / g.pageHeight;
        if (m_fit == Fit::Width)
            setZoom(std::max(widthZoom, 0.1));
        else if (m_fit == Fit::Page)
            setZoom(std::max(std::min(widthZoom, pageZoom), 0.1));
        else
            setZoom(m_zoom);
    }

    void setZoom(double zoom)
    {
        // The page is read before m_zoom changes step, so the view returns to that same page after
        // zooming.
        const int page = currentPage();
        m_zoom = zoom;
        const LedgerPrint::Geometry& g = m_book.frame().geometry;
        // The total height is Gap above the first page plus one step per page, and each step
        // includes the Gap below its page.
        const double total = Gap + m_book.pageCount() * step();
        verticalScrollBar()->setRange(
            0, std::max(0, static_cast<int>(std::lround(total)) - viewport()->height()));
        verticalScrollBar()->setPageStep(viewport()->height());
        // A single step is a twentieth of a page step, and at least one pixel.
        verticalScrollBar()->setSingleStep(std::max(1, static_cast<int>(step() / 20)));
        const int width = static_cast<int>(std::lround(g.pageWidth * m_zoom)) + 2 * Gap;
        horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
        horizontalScrollBar()->setPageStep(viewport()->width());
        setCurrentPage(page);
        viewport()->update();
        m_owner->updatePageBox();
    }

    PrintPreviewDialog* m_owner;
    LedgerPrint::Book m_book;
    LedgerPainter m_painter;
    Fit m_fit = Fit::Width;
    double m_zoom = 1;
    QMap<int, LedgerPrint::Page> m_cache;
};

PrintPreviewDialog::PrintPreviewDialog(const LedgerPrint::Book& book, std::function<void()> savePdf,
                                       std::function<void(QWidget*, const QString&)> reportFailure,
                                       QWidget* parent)
    : QDialog(parent), m_book(book),
      m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)),
      m_reportFailure(std::move(reportFailure))
{
    FormBuilder::setName(this, u"frmPrintPreview"_s);
    setWindowTitle(u"印刷プレビュー"_s);

    // The document places everything from the paper's corner, margins included.
    m_printer->setFullPage(true);
    LedgerPainter::setUpPage(*m_printer);
    m_printer->setDocName(LedgerPrint::Title);

    m_toolBar = new QToolBar(this);
    FormBuilder::setName(m_toolBar, u"PreviewToolBar"_s);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The pages are created before the actions whose lambdas call m_pages.
    m_pages = new Pages(m_book, this);

    const auto action = [this](const QString& name, const QString& text, const QString& tip) {
        QAction* a = m_toolBar->addAction(text);
        a->setObjectName(name);
        a->setToolTip(tip);
        return a;
    };
    act_Print = action(u"act_Print"_s, u"印刷…"_s, u"プリンターに印刷します（Ctrl+P）"_s);
    act_Print->setShortcut(QKeySequence::Print);
    connect(act_Print, &QAction::triggered, this, &PrintPreviewDialog::print);
    act_SavePdf = action(u"act_SavePdf"_s, u"PDFに保存"_s, u"PDFファイルに保存します"_s);
    // PDFに保存 runs only the caller's savePdf; the dialog adds nothing of its own.
    connect(act_SavePdf, &QAction::triggered, this, std::move(savePdf));
    m_toolBar->addSeparator();

    QAction* first = action(u"act_FirstPage"_s, u"|<"_s, u"最初のページ"_s);
    QAction* previous = action(u"act_PreviousPage"_s, u"<"_s, u"前のページ"_s);
    spn_Page = new QSpinBox(m_toolBar);
    FormBuilder::setName(spn_Page, u"spn_Page"_s);
    // The minimum of 1 keeps the range valid for a book of no pages; the suffix shows the total.
    spn_Page->setRange(1, std::max(1, m_book.pageCount()));
    spn_Page->setSuffix(u" / %1"_s.arg(m_book.pageCount()));
    // With keyboard tracking off, valueChanged fires only when the edit is finished, so typing 12
    // does not jump to page 1 first.
    spn_Page->setKeyboardTracking(false);
    m_toolBar->addWidget(spn_Page);
    QAction* next = action(u"act_NextPage"_s, u">"_s, u"次のページ"_s);
    QAction* last = action(u"act_LastPage"_s, u">|"_s, u"最後のページ"_s);
    connect(first, &QAction::triggered, this, [this] { setCurrentPage(1); });
    // Going past the first or last page is clamped in Pages::setCurrentPage.
    connect(previous, &QAction::triggered, this, [this] { setCurrentPage(currentPage() - 1); });
    connect(next, &QAction::triggered, this, [this] { setCurrentPage(currentPage() + 1); });
    connect(last, &QAction::triggered, this, [this] { setCurrentPage(pageCount()); });
    connect(spn_Page, &QSpinBox::valueChanged, this, [this](int page) {
        // Moving only on a change keeps a page the user has scrolled partway into from snapping
        // back to its top.
        if (page != currentPage())
            setCurrentPage(page);
    });
    m_toolBar->addSeparator();

    QAction* fitWidth =
        action(u"act_FitWidth"_s, u"幅に合わせる"_s, u"ページの幅を画面に合わせます"_s);
    QAction* fitPage = action(u"act_FitPage"_s, u"ページ全体"_s, u"ページ全体を表示します"_s);
    QAction* zoomIn = action(u"act_ZoomIn"_s, u"拡大"_s, u"拡大します"_s);
    QAction* zoomOut = action(u"act_ZoomOut"_s, u"縮小"_s, u"縮小します"_s);
    zoomIn->setShortcut(QKeySequence::ZoomIn);
    zoomOut->setShortcut(QKeySequence::ZoomOut);
    connect(fitWidth, &QAction::triggered, this, [this] { m_pages->setFit(Pages::Fit::Width); });
    connect(fitPage, &QAction::triggered, this, [this] { m_pages->setFit(Pages::Fit::Page); });
    connect(zoomIn, &QAction::triggered, this, [this] { m_pages->zoomBy(1.25); });
    connect(zoomOut, &QAction::triggered, this, [this] { m_pages->zoomBy(0.8); });
    m_toolBar->addSeparator();
    QAction* close = action(u"act_Close"_s, u"閉じる"_s, u"プレビューを閉じます"_s);
    connect(close, &QAction::triggered, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_pages, 1);

    // The dialog takes 85% of the available size of the parent's screen, or of the primary screen
    // when there is no parent; with no screen it keeps its default size.
    if (const QScreen* screen =
            parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen())
        resize(screen->availableSize() * 0.85);
    // The focus starts on the pages, so the keys scroll the view.
    m_pages->setFocus();
    updatePageBox();
}

PrintPreviewDialog::~PrintPreviewDialog() = default;

int PrintPreviewDialog::pageCount() const
{
    return m_book.pageCount();
}

int PrintPreviewDialog::currentPage() const
{
    return m_pages->currentPage();
}

void PrintPreviewDialog::setCurrentPage(int page)
{
    m_pages->setCurrentPage(page);
}

QPrinter& PrintPreviewDialog::printer()
{
    return *m_printer;
}

bool PrintPreviewDialog::printPages()
{
    const int count = pageCount();
    // A range counts only when its from page is above 0; otherwise every page prints. Only the
    // upper end is cut to count: with 10 pages, a range of 3 to 99 prints pages 3 to 10.
    const bool range = m_printer->printRange() == QPrinter::PageRange && m_printer->fromPage() > 0;
    const int from = range ? m_printer->fromPage() : 1;
    const int to = range ? std::min(m_printer->toPage(), count) : count;
    const WaitCursor wait;
    QPainter painter;
    // When the painter cannot begin on the printer, nothing is drawn and false is returned.
    if (!painter.begin(m_printer.get()))
        return false;
    LedgerPainter pages(m_book.frame().geometry);
    // paintPages takes zero-based page indexes, hence from − 1 and to − 1.
    const bool printed = pages.paintPages(painter, *m_printer, m_book, from - 1, to - 1);
    // end() is called before printed is read, so the painter is always ended, even when paintPages
    // failed.
    return painter.end() && printed;
}

void PrintPreviewDialog::print()
{
    QPrintDialog dialog(m_printer.get(), this);
    dialog.setWindowTitle(u"印刷"_s);
    dialog.setMinMax(1, pageCount());
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Cancelling the print dialog reports nothing, and a failure goes unreported when no
    // reportFailure was given.
    if (!printPages() && m_reportFailure)
        m_reportFailure(this, u"印刷できませんでした。プリンターの設定と接続を確かめて下さい。"_s);
}

void PrintPreviewDialog::updatePageBox()
{
    if (spn_Page == nullptr || m_pages == nullptr)
        return;
    // The blocker keeps this setValue from reaching the valueChanged handler, which would snap the
    // view to the page's top.
    const QSignalBlocker blocked(spn_Page);
    spn_Page->setValue(currentPage());
}
