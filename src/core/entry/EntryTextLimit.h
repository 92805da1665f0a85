#pragma once

#include "core/entry/EntryProblem.h"

#include <QString>
#include <QStringView>

#include <optional>

// How much of a text box of the entry panel the ledger file keeps: the box as the user knows
// it and the bytes of its field in code page 932. A full-width character takes two bytes, a
// line break in a multi-line box two (CR LF). The boxes hold the user to it while typing, and
// the record building refuses what still does not fit, so nothing typed is ever cut off.
struct EntryTextLimit final {
    EntryField field = EntryField::None;
    QString name;
    int bytes = 0;
    bool multiLine = false;

    // The limit of a text field; nothing for the other fields.
    static std::optional<EntryTextLimit> of(EntryField field);

    // Whether text (line breaks as CR LF) fits the field.
    bool fits(QStringView text) const;

    // A paste that does not fit, refused before anything changes.
    QString pasteMessage() const;
    // A text that reached the record building too long (set by the window, not typed).
    QString tooLongMessage() const;

private:
    QString sizeSentence() const;
};
