/*
 * These are modal Qt dialogs behind PrintDialogs: askOptions returns the options only when the
 * dialog is accepted, and preview shows a preview built by createPreview. The preview's failure
 * callback beeps and shows a warning through the shared Dialogs.
 */
#include "gui/ledger/QtPrintDialogs.h"

#include "gui/ledger/PrintOptionsDialog.h"
#include "gui/ledger/PrintPreviewDialog.h"
#include "gui/platform/Dialogs.h"
#include "gui/platform/MessageTitles.h"

using namespace Qt::Literals::StringLiterals;

QtPrintDialogs::QtPrintDialogs(Dialogs& dialogs) : m_dialogs(dialogs) {}

std::optional<LedgerPrint::Options> QtPrintDialogs::askOptions(QWidget* parent,
                                                               const PrintRequest& request)
{
    PrintOptionsDialog dialog(request, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.options();
}

void QtPrintDialogs::preview(QWidget* parent, const LedgerPrint::Book& book,
                             const std::function<void()>& savePdf)
{
    // The returned unique_ptr is a temporary, so the dialog is destroyed as soon as exec returns.
    createPreview(parent, book, savePdf)->exec();
}

std::unique_ptr<PrintPreviewDialog>
QtPrintDialogs::createPreview(QWidget* parent, const LedgerPrint::Book& book,
                              const std::function<void()>& savePdf)
{
    // The lambda keeps a reference to the Dialogs object, so that object must outlive every
    // preview made here.
    Dialogs& dialogs = m_dialogs;
    return std::make_unique<PrintPreviewDialog>(
        book, savePdf,
        [&dialogs](QWidget* over, const QString& text) {
            dialogs.beep();
            dialogs.messageBox(over, text, Dialogs::Buttons::Ok, Dialogs::Icon::Warning,
                               MessageTitles::OperationError);
        },
        parent);
}
