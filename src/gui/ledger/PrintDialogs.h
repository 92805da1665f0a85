#pragma once

#include "core/print/LedgerPrintLayout.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

// What the options dialog before the preview shows.
struct PrintRequest final {
    LedgerPrint::Options options; // the choices it starts with: the last ones of this window
    QString file;                 // which file is printed, as the user knows it
    QString note;                 // where the header's period and names come from
};

// The modal windows of printing go through one object of this interface, as message boxes go
// through Dialogs: the program shows the options dialog and Qt's print preview, the tests
// script them so that nothing waits for a user.
class PrintDialogs {
public:
    PrintDialogs() = default;
    PrintDialogs(const PrintDialogs&) = delete;
    PrintDialogs& operator=(const PrintDialogs&) = delete;
    virtual ~PrintDialogs() = default;

    // The options dialog; nothing when the user cancels it.
    virtual std::optional<LedgerPrint::Options> askOptions(QWidget* parent,
                                                           const PrintRequest& request) = 0;

    // The preview of the document, from which the user prints; savePdf is what its
    // PDFに保存 does.
    virtual void preview(QWidget* parent, const LedgerPrint::Document& document,
                         const std::function<void()>& savePdf) = 0;
};
