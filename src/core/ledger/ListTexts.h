#pragma once

#include "core/store/LedgerRecord.h"

#include <QString>
#include <QStringList>

#include <array>

// The texts of the ledger list: its 15 columns, their header texts, widths and alignments, and
// the cell texts of a record. The list, the CSV export and the command-line tool all take their
// texts from here, so they show the same thing.
namespace ListTexts {

constexpr int ColumnCount = 15;
constexpr int DeletedColumn = 1; // zero-width; "0" live, "1" deleted
constexpr int TurnNumColumn = 0;

// Alignment values of the grid's cells; None keeps the grid's default.
enum class Alignment { None = 0, LeftCenter = 1, CenterCenter = 4, RightCenter = 7 };

struct Column {
    QString header;
    int widthTwips;
    Alignment bodyAlignment;
};

const std::array<Column, ColumnCount>& columns();

// The 15 header texts of row 0, ideographic spaces included.
QStringList headerTexts();

// The work-category text of the three check-box values: "１号", "１､３号", ... or empty.
QString DevisionText(qint16 first, qint16 second, qint16 third);

// The 15 cell texts of the list row of a record, pad spaces kept; a character that could not
// be decoded (U+FFFD) is shown as 〓.
QStringList rowTexts(const LedgerRecord& record);

} // namespace ListTexts
