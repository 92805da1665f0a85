#pragma once

#include <QString>

#include <functional>

class Dialogs;
class QKeyEvent;
class QWidget;

// Holds a text box to the code page 932 bytes that its fixed field keeps, so that nothing
// typed is ever cut off when the record is stored: typing (keys and input-method commits) that
// would go beyond is not taken and beeps; a paste or a drop that would is not taken and is
// refused with a message. Text that the window sets itself is never held back; the record
// building refuses it if it is too long.
namespace InputLimit {

struct Field {
    int bytes = 0;        // what the field keeps; a line break of a multi-line box counts two
    QString pasteRefusal; // the message for a paste that does not fit
};

// Shows a refusal on the box (the window's reporter: beep, the field marked, the message).
using Refuse = std::function<void(QWidget* box, const QString& message)>;

// box is a line edit, an editable combo box or a MultiLineBox (FormBuilder::multiLine).
void apply(QWidget* box, const Field& field, Dialogs& dialogs, Refuse refuse);

// Whether a key press types its text into a box, rather than being a shortcut, a move or an
// edit key.
bool isTyped(const QKeyEvent& event);

// text after an insertion as Qt's boxes make it: the selection [selectionStart, selectionEnd)
// removed, then, from where it began, replacementLength characters at the input method's
// replacementStart replaced by inserted.
QString afterInsertion(QString text, qsizetype selectionStart, qsizetype selectionEnd,
                       const QString& inserted, int replacementStart = 0,
                       int replacementLength = 0);

} // namespace InputLimit
