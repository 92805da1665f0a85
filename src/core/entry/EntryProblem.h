#pragma once

#include <QString>

// The entry box a problem is reported on, so the window can mark it and give it the focus.
enum class EntryField {
    None, // a problem of the whole panel (kind of work, attachments)
    TurnNum,
    Delete,
    EntrustAddr,
    EntrustName,
    WorkYear,
    WorkMonth,
    WorkYearUnit,
    WorkContents,
    WorkDisposal,
    DoneYear,
    DoneMonth,
    DoneDay,
    ProxyYear,
    ProxyMonth,
    ProxyDay,
    ChargeName,
    Remarks,
};

// The first thing wrong with an entry: the message and where it points.
struct EntryProblem final {
    EntryField field = EntryField::None;
    QString message;

    // A problem of the panel as a whole is reported under this title without marking a field.
    bool isPlain() const { return field == EntryField::None; }
    QString title() const;

    bool operator==(const EntryProblem&) const = default;
};
