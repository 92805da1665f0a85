#pragma once

#include "core/search/SearchConditions.h"
#include "core/search/TextFolding.h"

#include <QByteArrayView>
#include <QList>

#include <array>
#include <optional>
#include <string>
#include <vector>

// The conditions of 絞込 made ready to be tried on records as they lie in a ledger file: the
// typed texts are folded once, the numbers are read where they lie, and a text field is decoded
// and folded only when a condition asks about it and every cheaper condition has held, so a
// search for one client reads one field of each record. SearchConditions says what is found.
class RecordMatcher final {
public:
    // The conditions as given; problem() is the caller's to check first (a range whose ends
    // are reversed finds nothing, a text beside 空欄 counts as 空欄).
    explicit RecordMatcher(const SearchConditions& conditions);

    // Whether a record (its 296 bytes) meets every condition; bytes of any other length are no
    // record and meet none.
    bool matches(QByteArrayView record);

    // The record numbers (from 1) of the matching records in a ledger file's bytes. Only whole
    // records are looked at: a record cut short by the end of the file is no record.
    QList<qint32> matchingRecords(QByteArrayView fileBytes);
    // The same for records handed out a block at a time (LedgerReader): records holds whole
    // records back to back, the first of them record number first; the numbers are appended.
    void collect(QByteArrayView records, qint32 first, QList<qint32>& numbers);

private:
    struct TextCheck final {
        int offset = 0;
        int size = 0;
        bool blank = false;
        std::u16string key; // the typed text's search key
    };

    bool textHolds(const TextCheck& check, const char* record);

    bool m_includeDeleted = false;
    std::array<bool, 3> m_devision{};
    SearchConditions::ClientKind m_clientKind = SearchConditions::ClientKind::Any;
    SearchConditions::Attachment m_attachment = SearchConditions::Attachment::Any;
    std::optional<qint16> m_yearFrom, m_yearTo;
    std::optional<StoredDate> m_doneFrom, m_doneTo;
    std::vector<TextCheck> m_texts;
    TextFolding::FieldFolder m_folder;
    std::u16string m_folded; // the key of the field being tried, kept for its room
};
