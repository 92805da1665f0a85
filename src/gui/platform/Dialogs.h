#pragma once

#include "gui/platform/FileDialogRequest.h"
#include "gui/platform/FileDialogResult.h"

#include <QString>

class QWidget;

// Every modal interaction of the application goes through one object of this interface, so the
// windows can be driven by scripted answers in the tests and by real Qt dialogs in the program.
class Dialogs {
public:
    // YesNoDefaultNo: the question before something is replaced or an unusual value is kept,
    // where a hurried Enter must not consent.
    enum class Buttons { Ok, YesNo, YesNoCancel, YesNoDefaultNo };
    enum class Icon { None, Warning };

    Dialogs() = default;
    Dialogs(const Dialogs&) = delete;
    Dialogs& operator=(const Dialogs&) = delete;
    virtual ~Dialogs() = default;

    // Returns one of the DialogAnswer values; only buttons the box offers can come back.
    virtual int messageBox(QWidget* parent, const QString& text, Buttons buttons, Icon icon,
                           const QString& title) = 0;
    // The typed text, or the empty text when the user cancels.
    virtual QString inputBox(QWidget* parent, const QString& prompt, const QString& title) = 0;
    virtual void beep() = 0;
    virtual FileDialogResult showOpen(QWidget* parent, const FileDialogRequest& request) = 0;
    virtual FileDialogResult showSave(QWidget* parent, const FileDialogRequest& request) = 0;
};
