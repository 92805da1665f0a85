#pragma once

#include "gui/platform/Dialogs.h"

class QFileDialog;

// The dialogs the user sees: Qt's message box, input dialog and (Qt's own, not the desktop's)
// file dialog, with Japanese button captions.
class QtDialogs final : public Dialogs {
public:
    int messageBox(QWidget* parent, const QString& text, Buttons buttons, Icon icon,
                   const QString& title) override;
    QString inputBox(QWidget* parent, const QString& prompt, const QString& title) override;
    void beep() override;
    FileDialogResult showOpen(QWidget* parent, const FileDialogRequest& request) override;
    FileDialogResult showSave(QWidget* parent, const FileDialogRequest& request) override;

    // Turns the windows' "description|pattern|description|pattern" filter into Qt's name
    // filters, one per pair, with the description shown as written (it already names the
    // pattern, as in "csvﾃﾞｰﾀ(*.csv)"). Patterns separated by ";" become Qt's space-separated
    // list. An empty filter gives no name filter at all.
    static QStringList toQtNameFilters(const QString& filter);

    enum class Mode { Open, Save };
    // Sets up a file dialog for a request as showOpen and showSave show it.
    static void configure(QFileDialog& dialog, const FileDialogRequest& request, Mode mode);

private:
    static FileDialogResult showFileDialog(QWidget* parent, const FileDialogRequest& request,
                                           Mode mode);
};
