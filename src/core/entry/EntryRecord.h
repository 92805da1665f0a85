#pragma once

#include "core/entry/EntryForm.h"
#include "core/entry/EntryProblem.h"
#include "core/store/LedgerRecord.h"

#include <variant>

// Builds the record that registration and amendment store from what the panel holds. It checks
// nothing of the ledger's rules, but it never stores what it cannot convert: a number box that
// holds no whole number, a text with a character the ledger file cannot hold, or a text longer
// than its field (which would be cut), is returned as a problem on that box instead of a record.
std::variant<LedgerRecord, EntryProblem> ReadEntry(const EntryForm& form);
