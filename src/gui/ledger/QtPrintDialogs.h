#pragma once

#include "gui/ledger/PrintDialogs.h"

#include <memory>

class QPrinter;
class QPrintPreviewDialog;

// The print windows the user sees: the options dialog and Qt's print preview, with a
// PDFに保存 button added to the preview's tool bar.
class QtPrintDialogs final : public PrintDialogs {
public:
    std::optional<LedgerPrint::Options> askOptions(QWidget* parent,
                                                   const PrintRequest& request) override;
    void preview(QWidget* parent, const LedgerPrint::Document& document,
                 const std::function<void()>& savePdf) override;

    // The preview as preview() shows it, for printer, not yet shown. The document and the
    // printer must outlive it.
    static std::unique_ptr<QPrintPreviewDialog> createPreview(QPrinter& printer, QWidget* parent,
                                                              const LedgerPrint::Document& document,
                                                              const std::function<void()>& savePdf);
};
