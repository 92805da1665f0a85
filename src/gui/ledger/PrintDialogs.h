#pragma once

#include "core/print/LedgerPrintLayout.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

// Which office data the header is printed from, as the options dialog shows it.
struct PrintOfficeText final {
    QString source; // the office file
    QString note;   // what the header takes from it
};

// What the options dialog before the preview shows.
struct PrintRequest final {
    LedgerPrint::Options options; // the choices it starts with: the last ones of this window
    QString file;                 // which file is printed, as the user knows it
    PrintOfficeText office;
    // Lets the user choose another office file (a file dialog over parent): its texts, or
    // nothing when the user cancelled or the file could not be read (the user was told why).
    std::function<std::optional<PrintOfficeText>(QWidget* parent)> chooseOffice;
};

// The modal windows of printing go through one object of this interface, as message boxes go
// through Dialogs: the program shows the options dialog and the print preview, the tests script
// them so that nothing waits for a user.
class PrintDialogs {
public:
    PrintDialogs() = default;
    PrintDialogs(const PrintDialogs&) = delete;
    PrintDialogs& operator=(const PrintDialogs&) = delete;
    virtual ~PrintDialogs() = default;

    // The options dialog; nothing when the user cancels it.
    virtual std::optional<LedgerPrint::Options> askOptions(QWidget* parent,
                                                           const PrintRequest& request) = 0;

    // The preview of the book, from which the user prints; savePdf is what its PDFに保存 does.
    virtual void preview(QWidget* parent, const LedgerPrint::Book& book,
                         const std::function<void()>& savePdf) = 0;
};
