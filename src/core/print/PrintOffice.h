#pragma once

#include "core/base/Result.h"
#include "core/ledger/ViewMode.h"
#include "core/office/OfficeRecord.h"
#include "core/store/LedgerStore.h"

#include <QString>

#include <optional>

// Which office data the printed ledger's header comes from. The current period prints the
// office data; a closed year prints the copy its renewal kept, or the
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

// The office data the view prints unless the user chooses another file, as the store keeps
// it: the current office data, or a closed year's copy (LedgerStore::officeData).
Choice byDefault(ViewMode view, const LedgerStore& store, const QString& yearPath);

// The office file the user chose; its reason when it cannot be read.
Result<Choice> chosen(ViewMode view, const QString& path);

} // namespace PrintOffice
