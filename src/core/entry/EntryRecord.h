#pragma once

#include "core/entry/EntryForm.h"
#include "core/entry/EntryProblem.h"
#include "core/store/LedgerRecord.h"

#include <variant>

// Builds the record that registration and amendment store from what the panel holds. It checks
// nothing of the ledger's rules, but it never stores what it cannot convert: a number box that
// holds no whole number, or a text with a character the ledger file cannot hold, is returned as
// a problem on that box instead of a record.
std::variant<LedgerRecord, EntryProblem> ReadEntry(const EntryForm& form);
