#pragma once

#include "core/store/Cp932Table.h"

#include <QByteArray>
#include <QByteArrayView>

#include <array>

// The list row of a record (ListTexts::rowTexts) written straight from the record's bytes, for
// the tools that go through a whole file: as a line of the CSV export in code page 932, or as a
// JSON array of the 15 texts in UTF-8. Going through the texts of the list costs a dozen
// strings a record and two conversions of every text; here a text field is copied or turned
// into UTF-8 as it lies. Only whole records whose text fields the Cp932Table passes on are
// written this way: append() says false for any other, which the caller writes from the list's
// texts, so both ways give the same bytes.
class ListRowBytes final {
public:
    enum class Format {
        CsvLiveOnly,    // the export's line without the deletion column; a deleted record none
        CsvWithDeleted, // the export's line with every column
        Json,           // ["1", "0", ...] without a line end
    };

    explicit ListRowBytes(Format format);

    // Appends the row of record (296 bytes) to out, or says false with out as it was.
    bool append(QByteArrayView record, QByteArray& out);

private:
    // The fixed texts of the list in the output's encoding, taken from ListTexts.
    struct Texts {
        std::array<QByteArray, 8> devision; // by the three ticks as bits, first tick lowest
        QByteArray corporation, individual, appended, notAppended, member, assistant;
        QByteArray era, year, month, day; // 平成 1 年 2 月 3 日
    };

    char* openCell(char* out, bool first) const;
    char* writeDate(char* out, const char* record, int at) const;

    Format m_format;
    Texts m_texts;
    Cp932Table m_table;
};

// A number in decimal written at out (up to 11 bytes); gives where it ends.
char* writeDecimal(qint32 value, char* out);
// Bytes written at out; gives where they end.
char* writeBytes(QByteArrayView bytes, char* out);
