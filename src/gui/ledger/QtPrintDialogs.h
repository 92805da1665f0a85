#pragma once

#include "gui/ledger/PrintDialogs.h"

#include <memory>

class Dialogs;
class PrintPreviewDialog;

// The print windows the user sees: the options dialog and the print preview with its
// PDFに保存. A failed print is told through dialogs.
class QtPrintDialogs final : public PrintDialogs {
public:
    explicit QtPrintDialogs(Dialogs& dialogs);

    std::optional<LedgerPrint::Options> askOptions(QWidget* parent,
                                                   const PrintRequest& request) override;
    void preview(QWidget* parent, const LedgerPrint::Book& book,
                 const std::function<void()>& savePdf) override;

    // The preview as preview() shows it, not yet shown.
    std::unique_ptr<PrintPreviewDialog> createPreview(QWidget* parent,
                                                      const LedgerPrint::Book& book,
                                                      const std::function<void()>& savePdf);

private:
    Dialogs& m_dialogs;
};
