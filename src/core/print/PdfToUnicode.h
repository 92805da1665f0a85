#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <functional>

// A PDF's text is read back through each embedded font's ToUnicode map, from glyph to
// character. Where a font gives one glyph to several characters, Qt names the glyph by the
// lowest of them: Noto CJK draws 日 and the Kangxi radical ⽇ (U+2F47) with one glyph, so a
// ledger's 令和元年5月1日 would read back, be searched and be copied as 令和元年5⽉1⽇. These
// functions put back the characters that were drawn.
namespace PdfToUnicode {

// For a character the map names, the text the glyph was drawn for; a null text keeps it.
using TextOf = std::function<QString(char32_t)>;

// A ToUnicode CMap with every single-character entry passed through textOf, written again as
// bfchar entries. Empty when nothing changes or the map cannot be read.
QByteArray mendCMap(QByteArrayView cmap, const TextOf& textOf);

// The PDF with the ToUnicode maps of the fonts named (by their /BaseFont) mended, stream
// lengths and cross-reference offsets moved to match. A PDF laid out otherwise than Qt writes
// it comes back unchanged: its text then reads as Qt wrote it, and it prints the same.
// The bytes may be the end of the file from base on (Qt writes the fonts and the table last),
// so a long PDF need not be held whole: what comes back is then the end from base on as well.
QByteArray mend(const QByteArray& pdf, const QHash<QByteArray, TextOf>& fonts, qsizetype base = 0);

} // namespace PdfToUnicode
