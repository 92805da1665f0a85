#pragma once

#include "core/office/Period.h"
#include "core/store/DataFolder.h"

#include <QString>

// The path a save dialog gave, checked before anything is written to it. Five commands ask for
// a file to write: the CSV export, the year-end renewal, setting a full history aside, the PDF
// and the office window's year-end copy. None of them may write over one of the data folder's
// own files; a closed year or a history set aside is written once, never over another file;
// the others never replace a ledger and replace any other file only when the user says so.
namespace SavePath {

enum class Kind {
    Document, // CSV, PDF, the office copy: another file may be replaced after a question
    Ledger,   // a year file or a history set aside: only a new file
};

struct Verdict final {
    enum class Action {
        Write,      // nothing is there: write
        AskReplace, // another file is there: write only when the user says Yes to message
        Refuse,     // message says why nothing may be written there
    };
    Action action = Action::Write;
    QString message;

    bool operator==(const Verdict&) const = default;
};

// What may be done with path. target names what the file was to become ("CSVファイル",
// "年度ファイル"); it ends the refusals' advice.
Verdict check(const QString& path, const DataFolder& folder, Kind kind, const QString& target);

// path with "." + extension added when its file name has no extension of its own.
QString withExtension(const QString& path, const QString& extension);

// The period's business year as a name carries it: "令和7年度" for a period that starts in
// 令和7年, "平成30年度" before May 2019. Empty when the period has no year.
QString yearLabel(const Period& period);

} // namespace SavePath
