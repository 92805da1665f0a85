#pragma once

#include <QString>

// Who made a change, as the computer knows it: the operating system's user and the computer's
// name. Nobody signs in to the program, so these are what an inspection can be shown.
struct ChangeAuthor final {
    QString user;
    QString computer;

    // The user this program runs as (the account's name from the system's user database, else
    // USER, LOGNAME or USERNAME) and the computer's host name; either may be empty when the
    // system does not say.
    static ChangeAuthor current();

    bool operator==(const ChangeAuthor&) const = default;
};
