#pragma once

#include "core/entry/EntryForm.h"
#include "core/entry/EntryProblem.h"

#include <QByteArrayView>
#include <QString>

#include <variant>

// One record to register, given as a JSON object on one line by the names the tool's records
// command writes (TurnNum, Deleted, Devision: [..3], EntrustAddr, ..., Charge: [..2],
// ChargeName, Remarks), and made into what the entry panel would hold, so that it passes the
// same checks as 登録 in the window. Texts are taken without the spaces that pad them, as the
// panel shows them; numbers become the texts the boxes would hold (a number or a string of
// one); an option or a check box is selected when it is not 0 (or true). A field left out is
// an empty box, an unselected option; TurnNum left out leaves the number to the proposal, and
// a certificate date (ProxyYear, ProxyMonth, ProxyDay) left out is none submitted (zeros).
// Deleted, when given, must be 0: a deleted record is not registered.
namespace EntryJson {

struct Entry final {
    EntryForm form;
    bool numberGiven = false;
};

// The entry, or why the line cannot be one (Japanese, naming the field by its JSON name).
std::variant<Entry, QString> read(QByteArrayView line);

// The JSON name of the field a problem points at ("EntrustName"); empty for a problem of the
// whole entry.
QString fieldName(EntryField field);

} // namespace EntryJson
