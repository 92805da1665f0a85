#pragma once

#include "core/base/Result.h"
#include "core/ledger/ViewMode.h"
#include "core/office/OfficeRecord.h"
#include "core/store/DataFolder.h"

#include <QString>

#include <optional>

// Which office data the printed ledger's header comes from. The current period prints the
// office file; a closed year prints the copy the renewal put beside its year file, or the
// current office data without a period when there is none; the history of every period prints
// the current office data without a period. The user may choose another office file.
namespace PrintOffice {

struct Choice final {
    std::optional<OfficeRecord> office; // nothing: the header has blanks to fill in by hand
    QString path;                       // the office file read, empty when none
    QString source;                     // which office data, as the print options show it
    QString note;                       // what the header takes from it
};

inline const QString CurrentNote = QStringLiteral("現在の事務所データで印刷します");

// The office data the view prints unless the user chooses another file.
Choice byDefault(ViewMode view, const DataFolder& folder, const QString& yearPath);

// The office file the user chose; its reason when it cannot be read.
Result<Choice> chosen(ViewMode view, const QString& path);

} // namespace PrintOffice
