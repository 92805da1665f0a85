#pragma once

#include "gui/platform/Dialogs.h"

#include <QString>

// One modal interaction as the scripted dialogs saw it: what was asked and what came back.
struct DialogInteraction final {
    enum class Kind { MessageBox, InputBox, Beep, OpenFile, SaveFile };

    Kind kind = Kind::Beep;
    // Message and input boxes: the title and the text or prompt. File dialogs: the dialog title
    // in title, the filter and the initial file name of the request.
    QString title;
    QString text;
    Dialogs::Buttons buttons = Dialogs::Buttons::Ok;
    Dialogs::Icon icon = Dialogs::Icon::None;
    QString filter;
    QString fileName;

    // What the interaction returned: the DialogAnswer value of a message box, the text of an
    // input box, the outcome of a file dialog.
    int answer = 0;
    QString inputText;
    FileDialogResult fileResult;

    // True when no answer was queued for it (or the queued one did not fit) and a safe answer
    // was made up instead.
    bool unexpected = false;
};
