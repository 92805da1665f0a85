#include "gui/ledger/QtPrintDialogs.h"

#include "gui/ledger/PrintOptionsDialog.h"
#include "gui/platform/FormBuilder.h"
#include "print/LedgerPainter.h"

#include <QAction>
#include <QGuiApplication>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QToolBar>

using namespace Qt::Literals::StringLiterals;

std::optional<LedgerPrint::Options> QtPrintDialogs::askOptions(QWidget* parent,
                                                               const PrintRequest& request)
{
    PrintOptionsDialog dialog(request, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.options();
}

void QtPrintDialogs::preview(QWidget* parent, const LedgerPrint::Document& document,
                             const std::function<void()>& savePdf)
{
    QPrinter printer(QPrinter::HighResolution);
    const std::unique_ptr<QPrintPreviewDialog> dialog =
        createPreview(printer, parent, document, savePdf);
    // Qt draws every page for the preview before it shows the first (a few seconds for a full
    // ledger): under the wait cursor, before the dialog appears.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    if (auto* pages = dialog->findChild<QPrintPreviewWidget*>())
        pages->updatePreview();
    QGuiApplication::restoreOverrideCursor();
    dialog->exec();
}

std::unique_ptr<QPrintPreviewDialog>
QtPrintDialogs::createPreview(QPrinter& printer, QWidget* parent,
                              const LedgerPrint::Document& document,
                              const std::function<void()>& savePdf)
{
    // The document places everything from the paper's corner, margins included.
    printer.setFullPage(true);
    LedgerPainter::setUpPage(printer);
    printer.setDocName(LedgerPrint::Title);

    auto dialog = std::make_unique<QPrintPreviewDialog>(&printer, parent);
    FormBuilder::setName(dialog.get(), u"frmPrintPreview"_s);
    dialog->setWindowTitle(u"印刷プレビュー"_s);
    QObject::connect(dialog.get(), &QPrintPreviewDialog::paintRequested, dialog.get(),
                     [&document](QPrinter* target) {
                         QPainter painter(target);
                         LedgerPainter(document.geometry).paintAll(painter, *target, document);
                     });
    if (auto* toolBar = dialog->findChild<QToolBar*>()) {
        toolBar->addSeparator();
        QAction* save = toolBar->addAction(u"PDFに保存"_s);
        save->setObjectName(u"act_SavePdf"_s);
        save->setToolTip(u"PDFファイルに保存します"_s);
        QObject::connect(save, &QAction::triggered, dialog.get(), savePdf);
    }
    if (const QScreen* screen =
            parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen())
        dialog->resize(screen->availableSize() * 0.85);
    return dialog;
}
