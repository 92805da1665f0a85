#pragma once

#include <QString>

// What a window's file dialog control hands to the dialogs layer for one open or save dialog.
// The filter keeps the "description|pattern" form the windows write; converting it is the job of
// whoever shows the dialog.
struct FileDialogRequest final {
    QString dialogTitle;
    QString filter;
    QString fileName;
};
