#pragma once

#include "core/base/Result.h"
#include "core/print/LedgerPrintLayout.h"

#include <QByteArray>
#include <QString>

// The laid-out ledger as a PDF file: A4 landscape, its fonts embedded, and text that reads back
// (searching, copying, pdftotext) as it was printed. Needs a QGuiApplication for the fonts.
namespace LedgerPdf {

Result<QByteArray> render(const LedgerPrint::Book& book);

// Renders and replaces the file at path whole: a failure leaves what was there.
Status write(const QString& path, const LedgerPrint::Book& book);

} // namespace LedgerPdf
