/*
 * Implements the Dialogs interface with modal Qt dialogs, each built on the stack and run with
 * exec, so every call blocks until the user answers. messageBox maps the Buttons choice to
 * standard buttons with a default and an escape button, gives them Japanese captions and turns the
 * button clicked into a DialogAnswer value. showOpen and showSave both go through showFileDialog,
 * which sets up a QFileDialog with configure. configure turns the request's pipe-separated filter
 * into Qt name filters through toQtNameFilters and opens the dialog at the request's file name.
 */
#include "gui/platform/QtDialogs.h"

#include "gui/platform/DialogAnswer.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

// The box returns null for a standard button it does not hold, and that button is skipped, so all
// four captions below can be applied whichever button set was chosen.
void captionButton(QMessageBox& box, QMessageBox::StandardButton which, const QString& caption)
{
    if (QAbstractButton* button = box.button(which))
        button->setText(caption);
}

} // namespace

int QtDialogs::messageBox(QWidget* parent, const QString& text, Buttons buttons, Icon icon,
                          const QString& title)
{
    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setText(text);
    // Plain text keeps a message that happens to contain tags from being taken as rich text
    // markup.
    box.setTextFormat(Qt::PlainText);
    box.setIcon(icon == Icon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon);

    // The first button is the default one, as on the platform the windows were designed for,
    // except where a question asks to replace or keep something unusual.
    switch (buttons) {
    case Buttons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
        // Esc on an OK-only box gives OK, the only answer the box has.
        box.setEscapeButton(QMessageBox::Ok);
        break;
    case Buttons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
        break;
    case Buttons::YesNoDefaultNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // Enter and Esc both give No here, so only a deliberate Yes goes on.
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        break;
    case Buttons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Yes);
        // When Cancel is offered, Esc means Cancel rather than No.
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    }
    captionButton(box, QMessageBox::Ok, QStringLiteral("OK"));
    captionButton(box, QMessageBox::Yes, QStringLiteral("はい(&Y)"));
    captionButton(box, QMessageBox::No, QStringLiteral("いいえ(&N)"));
    captionButton(box, QMessageBox::Cancel, QStringLiteral("キャンセル"));

    // exec runs a local event loop until the box closes; the button that closed it is read only
    // afterwards.
    box.exec();
    const QAbstractButton* clicked = box.clickedButton();
    if (clicked == box.button(QMessageBox::Ok))
        return DialogAnswer::Ok;
    if (clicked == box.button(QMessageBox::Yes))
        return DialogAnswer::Yes;
    if (clicked == box.button(QMessageBox::No))
        return DialogAnswer::No;
    if (clicked == box.button(QMessageBox::Cancel))
        return DialogAnswer::Cancel;
    // Closed without a button: the answer that lets nothing go on.
    switch (buttons) {
    case Buttons::Ok:
        return DialogAnswer::Ok;
    case Buttons::YesNo:
    case Buttons::YesNoDefaultNo:
        return DialogAnswer::No;
    case Buttons::YesNoCancel:
        break;
    }
    return DialogAnswer::Cancel;
}

QString QtDialogs::inputBox(QWidget* parent, const QString& prompt, const QString& title)
{
    QInputDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("キャンセル"));
    // Anything but OK, including closing the window, returns an empty string.
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.textValue();
}

void QtDialogs::beep()
{
    // Goes through QApplication so the platform's own alert sound is used.
    QApplication::beep();
}

FileDialogResult QtDialogs::showOpen(QWidget* parent, const FileDialogRequest& request)
{
    return showFileDialog(parent, request, Mode::Open);
}

FileDialogResult QtDialogs::showSave(QWidget* parent, const FileDialogRequest& request)
{
    return showFileDialog(parent, request, Mode::Save);
}

QStringList QtDialogs::toQtNameFilters(const QString& filter)
{
    QStringList result;
    // An empty filter gives an empty list, and configure then leaves the dialog without name
    // filters.
    if (filter.isEmpty())
        return result;
    // Example: "csvﾃﾞｰﾀ(*.csv)|*.csv" splits into a description and a pattern and becomes the
    // single filter "csvﾃﾞｰﾀ(*.csv) (*.csv)".
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Steps through the parts two at a time; with an odd count, the last description has no
    // pattern and gets "*".
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString description = parts.at(i);
        QString patterns = i + 1 < parts.size() ? parts.at(i + 1) : QStringLiteral("*");
        // Example: "*.txt;*.log;" becomes "*.txt *.log", and the empty piece after the last ";" is
        // dropped.
        patterns = patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
        // A pattern part that is empty or only spaces would give an empty group, so it becomes
        // "*".
        if (patterns.trimmed().isEmpty())
            patterns = QStringLiteral("*");
        // Qt takes the last parenthesised group as the patterns, so the description may carry
        // its own "(*.csv)" and still show as written.
        result.append(description + QStringLiteral(" (") + patterns + QLatin1Char(')'));
    }
    return result;
}

void QtDialogs::configure(QFileDialog& dialog, const FileDialogRequest& request, Mode mode)
{
    dialog.setWindowTitle(request.dialogTitle);
    // Qt's own dialog is used so that the labels set below actually show; a native dialog does not
    // use them.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    // Replacing an existing file is not asked about, and the open dialog takes a name that does
    // not exist: the callers decide what such a name means.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    // AnyFile also allows only a single file, so selectedFiles holds at most one name.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(mode == Mode::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // An empty default suffix leaves the typed name exactly as entered, so adding an extension is
    // up to the caller.
    dialog.setDefaultSuffix(QString());

    const QStringList nameFilters = toQtNameFilters(request.filter);
    // Without name filters the dialog keeps Qt's default of listing every file.
    if (!nameFilters.isEmpty())
        dialog.setNameFilters(nameFilters);
    // The description already names its pattern; Qt's own copy of it would show it twice.
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);

    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("ファイルの場所(&I):"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("ファイル名(&N):"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("ファイルの種類(&T):"));
    dialog.setLabelText(QFileDialog::Accept, mode == Mode::Save ? QStringLiteral("保存(&S)")
                                                                : QStringLiteral("開く(&O)"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("キャンセル"));

    // Example: "/data/report.csv" opens the dialog in /data with "report.csv" selected. A bare
    // "report.csv" has the path ".", so the directory is left as it was and only the name is
    // filled in.
    if (!request.fileName.isEmpty()) {
        const QFileInfo initial(request.fileName);
        if (initial.path() != QStringLiteral("."))
            dialog.setDirectory(initial.absolutePath());
        dialog.selectFile(initial.fileName());
    }
}

FileDialogResult QtDialogs::showFileDialog(QWidget* parent, const FileDialogRequest& request,
                                           Mode mode)
{
    QFileDialog dialog(parent);
    configure(dialog, request, mode);
    if (dialog.exec() != QDialog::Accepted)
        return FileDialogResult::cancelled();
    // An accepted dialog with no selection is treated the same as a cancel.
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty())
        return FileDialogResult::cancelled();
    return FileDialogResult::chosen(files.constFirst());
}
