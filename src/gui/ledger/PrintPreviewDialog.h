#pragma once

#include "core/print/LedgerPrintLayout.h"

#include <QDialog>

#include <functional>
#include <memory>

class QAction;
class QPrinter;
class QSpinBox;
class QToolBar;

// The print preview: the pages of a book one below the other, each laid out and drawn only
// when it comes into view, so the first page shows at once even for a full ledger and the
// preview never holds the whole book. From its tool bar the user prints (Qt's print dialog,
// with a page range), saves a PDF, moves between pages and zooms.
class PrintPreviewDialog final : public QDialog {
    Q_OBJECT

public:
    // savePdf is what PDFに保存 does; reportFailure tells the user that printing failed.
    PrintPreviewDialog(const LedgerPrint::Book& book, std::function<void()> savePdf,
                       std::function<void(QWidget*, const QString&)> reportFailure,
                       QWidget* parent = nullptr);
    ~PrintPreviewDialog() override;

    int pageCount() const;
    // The page at the top of the view, from 1.
    int currentPage() const;
    void setCurrentPage(int page);

    // The printer that 印刷 prints on: A4 landscape, the document's own margins.
    QPrinter& printer();

    // Prints the pages of the printer's range (all when none) on the printer as it is set.
    bool printPages();

signals:
    // A page (from 1) has been drawn on the screen.
    void pagePainted(int page);

private:
    void print();
    void updatePageBox();

    class Pages;
    LedgerPrint::Book m_book;
    std::unique_ptr<QPrinter> m_printer;
    Pages* m_pages = nullptr;
    QToolBar* m_toolBar = nullptr;
    QSpinBox* spn_Page = nullptr;
    QAction* act_Print = nullptr;
    QAction* act_SavePdf = nullptr;
    std::function<void(QWidget*, const QString&)> m_reportFailure;
};
