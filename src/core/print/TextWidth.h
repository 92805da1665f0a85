#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// Widths of printed text in half-width cells. A ledger text is code page 932, where a character
// of one byte (ASCII, half-width katakana) takes one cell and every other character two; the
// printed font is monospaced on the same grid, so a text's width is known without a font.
namespace TextWidth {

// The cells one character takes: 1 or 2.
int ofChar(char32_t c);

// The cells a whole text takes.
int of(QStringView text);

// The text without the spaces that pad a fixed-width field at its end.
QString withoutPad(QStringView text);

// The text broken into lines of at most width cells, each line's pad spaces dropped. Line
// breaks of the text (CR LF, LF or CR) end a line; a line wider than width is broken between
// characters. A character wider than width still gets a line of its own. An empty text gives
// one empty line.
QStringList wrap(QStringView text, int width);

} // namespace TextWidth
