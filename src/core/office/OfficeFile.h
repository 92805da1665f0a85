#pragma once

#include "core/base/Result.h"
#include "core/office/OfficeRecord.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>

// The office data file OfficeReg.csv and the year-end copy of it: 22 lines of code page 932
// text with CR LF line ends. Lines 1-6 the period, line 7 the office kind, lines 8 and 9 the
// address and the office name, line 10 the twelve accountant names, lines 11-22 the twelve
// retirement texts. Texts stand in double quotes and are written unchanged, so a text holding
// a double quote cannot be stored and is refused before anything is written.
namespace OfficeFile {

inline constexpr int ValueCount = 33;
inline constexpr int LineCount = 22;
// 22 short lines; a file far longer than any office file is not read.
inline constexpr qint64 MaxFileSize = 1024 * 1024;

// How the messages name value number index (0-based, in file order), e.g. 税理士名3.
QString fieldLabel(int index);

// Reads the 33 values from the bytes of a file. Values end at a comma or a line end; a value
// that cannot be read fails the whole file with the line number and what was expected there.
// A file in lines must hold on each line the values of the layout: a line with a value too
// many fails with its number. Only a file with every value on one line is read by its commas
// alone. Content on the lines after the 33rd value is ignored.
Result<OfficeRecord> parse(QByteArrayView bytes);

// Reads the file at path; a missing file, or anything but a regular file, is a failure like
// any other.
Result<OfficeRecord> load(const QString& path);

// Whether every text of the record can be written: no double quote, code page 932 only.
Status checkTexts(const OfficeRecord& record);

// The 22 lines of the office data file, the period as bare integers.
Result<QByteArray> saveBytes(const OfficeRecord& record);

// The 22 lines of the year-end copy: the six period texts, in period order, stand quoted
// exactly as given (e.g. "15.0") in place of the integers; the record's period is not used.
Result<QByteArray> yearEndCopyBytes(const std::array<QString, 6>& periodTexts,
                                    const OfficeRecord& record);

// Replace the file at path as a whole; on failure the file that was there stays as it was.
// Neither creates the folder.
Status save(const QString& path, const OfficeRecord& record);
Status saveYearEndCopy(const QString& path, const std::array<QString, 6>& periodTexts,
                       const OfficeRecord& record);

} // namespace OfficeFile
